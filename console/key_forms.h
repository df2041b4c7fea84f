#pragma once
// The PC keyboard's codes for the keys that give no character: each editing and function key
// alone and with Shift, Ctrl or Alt, and Alt with the keys that give a character.

#include <array>

#include "console/keys.h"

namespace console {

namespace key {

// The PC codes of one key alone and with each modifier. The PC gives Shift with a cursor key the
// plain key's code.
struct Forms {
  unsigned char plain, shift, ctrl, alt;
};

// The modifiers held with a key. With several, Alt wins over Ctrl, and Ctrl over Shift.
struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

namespace forms {
inline constexpr Forms kUp{scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp};
inline constexpr Forms kDown{scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown};
inline constexpr Forms kRight{scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight};
inline constexpr Forms kLeft{scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
inline constexpr Forms kHome{scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome};
inline constexpr Forms kEnd{scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
inline constexpr Forms kIns{scan::kIns, scan::kIns, scan::kCtrlIns, scan::kAltIns};
inline constexpr Forms kDel{scan::kDel, scan::kDel, scan::kCtrlDel, scan::kAltDel};
inline constexpr Forms kPgUp{scan::kPgUp, scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp};
inline constexpr Forms kPgDn{scan::kPgDn, scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn};
// Alt with the keypad's keys composes a code on the PC, so Alt-5 has no key of its own.
inline constexpr Forms kCentre{scan::kCentre, scan::kCentre, scan::kCtrlCentre, scan::kUnknown};

// F1..F12.
inline constexpr std::array<Forms, 12> kFunction = [] {
  std::array<Forms, 12> f{};
  for (unsigned char i = 0; i < 10; ++i) {
    f[i] = {static_cast<unsigned char>(scan::kF1 + i),
            static_cast<unsigned char>(scan::kShiftF1 + i),
            static_cast<unsigned char>(scan::kCtrlF1 + i),
            static_cast<unsigned char>(scan::kAltF1 + i)};
  }
  f[10] = {scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  f[11] = {scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
  return f;
}();
}  // namespace forms

// A key the terminal sent that has no PC counterpart.
inline KeyString unknown() {
  return extended(scan::kUnknown);
}

// The key `f` with the modifiers `m`.
KeyString withMods(const Forms& f, Mods m);
// The Alt form of `k`, an editing or function key in any of its forms; unknown() for any other.
KeyString altForm(const KeyString& k);
// Alt with the key that types character `c` (either case of a letter), as the PC reports it;
// Alt-Space is a space and a key the PC gives no Alt code is unknown().
KeyString altWithCharacter(unsigned char c);

}  // namespace key

}  // namespace console
