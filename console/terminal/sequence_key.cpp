#include "console/terminal/sequence_key.h"

#include <optional>
#include <vector>

#include "console/key_forms.h"
#include "console/terminal/key_sequence.h"

namespace console {

namespace {

// The keyboard protocol's codes for the numeric keypad's keys, 0..9 first.
constexpr int kProtocolKeypadFirst = 57399;
constexpr int kProtocolKeypadLast = 57427;

using key::Forms;
using key::Mods;
using key::withMods;
namespace forms = key::forms;

// The lock keys' bits of a modifier parameter (Caps Lock 64, Num Lock 128): no modifiers of the
// key pressed.
constexpr int kLockBits = 64 | 128;

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (taken as Alt).
std::optional<Mods> xtermMods(int param) {
  if (param <= 1) return Mods{};
  if (param > 256) return std::nullopt;
  int bits = (param - 1) & ~kLockBits;
  if (bits > 15) return std::nullopt;
  return Mods{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The keyboard protocol's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Super 8 + Hyper 16
// + Meta 32 (taken as Alt), and the lock keys. The PC has no Super or Hyper: no key.
std::optional<Mods> protocolMods(int param) {
  if (param <= 1) return Mods{};
  if (param > 256) return std::nullopt;
  int bits = (param - 1) & ~kLockBits;
  if ((bits & (8 | 16)) != 0) return std::nullopt;
  return Mods{(bits & 1) != 0, (bits & (2 | 32)) != 0, (bits & 4) != 0};
}

// The key of ESC [ n ~ (with its modifiers in `m`), or null.
const Forms* tildeKey(int n, Mods& m) {
  struct Number {
    int n;
    const Forms* forms;
  };
  static constexpr Number kNumbers[] = {
      {1, &forms::kHome}, {7, &forms::kHome}, {2, &forms::kIns},  {3, &forms::kDel},
      {4, &forms::kEnd},  {8, &forms::kEnd},  {5, &forms::kPgUp}, {6, &forms::kPgDn},
  };
  for (const Number& k : kNumbers) {
    if (k.n == n) return k.forms;
  }
  if (n >= 11 && n <= 15) return &forms::kFunction[n - 11];
  if (n >= 17 && n <= 21) return &forms::kFunction[n - 12];
  if (n == 23 || n == 24) return &forms::kFunction[n - 13];
  // The Linux console and rxvt send Shift-F3..Shift-F10 as their F13..F20.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n == kShifted[i]) {
      m.shift = true;
      return &forms::kFunction[2 + i];
    }
  }
  return nullptr;
}

// The key of ESC [ and a final letter, or null.
const Forms* letterKey(unsigned char final) {
  struct Letter {
    unsigned char final;
    const Forms* forms;
  };
  static constexpr Letter kLetters[] = {
      {'A', &forms::kUp},     {'B', &forms::kDown}, {'C', &forms::kRight},  {'D', &forms::kLeft},
      {'H', &forms::kHome},   {'F', &forms::kEnd},  {'E', &forms::kCentre},  // xterm
      {'G', &forms::kCentre},                                                // the Linux console
  };
  for (const Letter& k : kLetters) {
    if (k.final == final) return k.forms;
  }
  if (final >= 'P' && final <= 'S') return &forms::kFunction[final - 'P'];
  return nullptr;
}

// Ctrl with the key that types `c`, as the PC gives it: a letter's control code, the codes 27
// to 31 of the keys that have one, Ctrl-2 as NUL 3; unknown() for the rest.
KeyString ctrlWithCharacter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return key::character(static_cast<unsigned char>(c - 'a' + 1));
  if (c >= 'A' && c <= 'Z') return key::character(static_cast<unsigned char>(c - 'A' + 1));
  static constexpr std::string_view kKeys = "[\\]6-";
  std::size_t at = kKeys.find(static_cast<char>(c));
  if (at != std::string_view::npos) return key::character(static_cast<unsigned char>(27 + at));
  if (c == '2') return key::extended(key::scan::kCtrlAt);
  if (c == ' ') return key::character(' ');
  return key::unknown();
}

// Enter, with the modifiers held: Ctrl-Enter is a line feed on the PC, Alt-Enter a scan code.
KeyString enterWith(Mods m, unsigned char altScan) {
  if (m.alt) return key::extended(altScan);
  return key::character(m.ctrl ? 10 : key::kEnter);
}

// A numeric keypad key of the keyboard protocol, as that key of the PC keypad gives it.
KeyString protocolKeypadKey(int code, Mods m) {
  static constexpr const Forms* kMoves[] = {
      &forms::kLeft, &forms::kRight, &forms::kUp,  &forms::kDown, &forms::kPgUp,  &forms::kPgDn,
      &forms::kHome, &forms::kEnd,   &forms::kIns, &forms::kDel,  &forms::kCentre};
  constexpr int kEnter = 57414;
  constexpr int kFirstMove = 57417;
  if (code == kEnter) return enterWith(m, key::scan::kAltKeypadEnter);
  if (code >= kFirstMove) return withMods(*kMoves[code - kFirstMove], m);
  // 0..9, then . / * - + (Enter) = and the separator.
  static constexpr std::string_view kTyped = "0123456789./*-+\r=,";
  if (m.alt || m.ctrl) return key::unknown();
  return key::character(static_cast<unsigned char>(kTyped[code - kProtocolKeypadFirst]));
}

// CSI code ; modifiers u: a key of the keyboard protocol, by its Unicode code or the protocol's
// own code, as the PC gives it.
KeyString protocolKey(int code, int modifiers) {
  std::optional<Mods> mods = protocolMods(modifiers);
  if (!mods) return key::unknown();
  const Mods m = *mods;
  switch (code) {
    case key::kEsc:
      return m.alt ? key::unknown() : key::character(key::kEsc);
    case key::kEnter:
      return enterWith(m, key::scan::kAltEnter);
    case key::kTab:
      if (m.alt) return key::extended(key::scan::kAltTab);
      if (m.ctrl) return key::extended(key::scan::kCtrlTab);
      return m.shift ? key::extended(key::scan::kShiftTab) : key::character(key::kTab);
    case 127:  // Backspace; Ctrl-Backspace types DEL on the PC
      if (m.alt) return key::extended(key::scan::kAltBackspace);
      return key::character(m.ctrl ? 127 : key::kBackspace);
    default:
      break;
  }
  if (code >= kProtocolKeypadFirst && code <= kProtocolKeypadLast)
    return protocolKeypadKey(code, m);
  if (code < 32 || code > 126) return key::unknown();
  auto c = static_cast<unsigned char>(code);
  if (m.alt) return key::altWithCharacter(c);
  if (m.ctrl) return ctrlWithCharacter(c);
  if (m.shift && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return key::character(c);
}

// Numbers of a control sequence; nullopt when it holds anything but digits and ';'.
std::optional<std::vector<int>> numbers(std::string_view params) {
  std::vector<int> out;
  if (params.empty()) return out;
  out.push_back(0);
  for (char c : params) {
    if (c == ';') {
      if (out.size() == 3) return std::nullopt;
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() > 999'999) return std::nullopt;
      out.back() = out.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

KeyString sequenceKey(char intro, std::string_view params, unsigned char final) {
  std::optional<std::vector<int>> p = numbers(params);
  if (!p) return key::unknown();
  const std::size_t n = p->size();
  if (n == 0) {
    if (intro == 'O') {
      if (KeyString k = keypadKey(final); !k.empty()) return k;
      if (final >= 'a' && final <= 'd')
        return withMods(*letterKey(final - 'a' + 'A'), {.ctrl = true});
    } else {
      if (final == 'Z') return key::extended(key::scan::kShiftTab);
      if (final >= 'a' && final <= 'd') return withMods(*letterKey(final - 'a' + 'A'), {});
    }
  }
  if (const Forms* f = letterKey(final)) {
    // ESC [ 1;5D; older forms put the modifier first: ESC O 5D.
    int mod = n == 0 ? 1 : n == 1 ? (*p)[0] : (*p)[0] <= 1 && n == 2 ? (*p)[1] : -1;
    std::optional<Mods> m = xtermMods(mod);
    return m ? withMods(*f, *m) : key::unknown();
  }
  if (intro == '[' && final == 'u' && (n == 1 || n == 2))
    return protocolKey((*p)[0], n == 2 ? (*p)[1] : 1);
  if (intro == '[' && final == 'Z' && n == 2 && (*p)[0] <= 1) {
    std::optional<Mods> m = xtermMods((*p)[1]);
    if (m && !m->alt && !m->ctrl) return key::extended(key::scan::kShiftTab);
    return key::unknown();
  }
  if (intro == '[' && n >= 1 && n <= 2 &&
      (final == '~' || final == '^' || final == '$' || final == '@')) {
    std::optional<Mods> m = xtermMods(n == 2 ? (*p)[1] : 1);
    if (!m) return key::unknown();
    // rxvt marks Shift with '$', Ctrl with '^', both with '@'.
    if (final == '$' || final == '@') m->shift = true;
    if (final == '^' || final == '@') m->ctrl = true;
    const Forms* f = tildeKey((*p)[0], *m);
    return f ? withMods(*f, *m) : key::unknown();
  }
  return key::unknown();
}

}  // namespace console
