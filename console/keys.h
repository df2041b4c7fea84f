#pragma once
// A key as the keyboard gives it: one character, or NUL followed by the key's PC keyboard scan
// code, or a bracketed paste. An empty KeyString is no key at all. Code asks what a key is with
// the questions below, not by its length or its bytes. Here too: the character codes and the PC
// scan codes by name, and the keys the program names.

#include <string>
#include <string_view>

namespace console {

using KeyString = std::string;

namespace key {

constexpr unsigned char kCtrlG = 7;  // the bell
constexpr unsigned char kBackspace = 8;
constexpr unsigned char kTab = 9;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kEsc = 27;

// PC keyboard scan codes, as sent after NUL for keys that produce no character.
namespace scan {
constexpr unsigned char kCtrlBreak = 0;
constexpr unsigned char kCtrlAt = 3;
constexpr unsigned char kAltBackspace = 14;
constexpr unsigned char kShiftTab = 15;
constexpr unsigned char kAltQ = 16;  // the letter row Q..P is 16..25
constexpr unsigned char kAltLeftBracket = 26;
constexpr unsigned char kAltRightBracket = 27;
constexpr unsigned char kAltEnter = 28;
constexpr unsigned char kAltA = 30;  // the letter row A..L is 30..38
constexpr unsigned char kAltSemicolon = 39;
constexpr unsigned char kAltQuote = 40;
constexpr unsigned char kAltBackquote = 41;
constexpr unsigned char kAltBackslash = 43;
constexpr unsigned char kAltZ = 44;  // the letter row Z..M is 44..50
constexpr unsigned char kAltComma = 51;
constexpr unsigned char kAltPeriod = 52;
constexpr unsigned char kAltSlash = 53;
constexpr unsigned char kF1 = 59;  // F1..F10 are 59..68
constexpr unsigned char kHome = 71;
constexpr unsigned char kUp = 72;
constexpr unsigned char kPgUp = 73;
constexpr unsigned char kLeft = 75;
constexpr unsigned char kCentre = 76;  // the keypad's 5 without NumLock
constexpr unsigned char kRight = 77;
constexpr unsigned char kEnd = 79;
constexpr unsigned char kDown = 80;
constexpr unsigned char kPgDn = 81;
constexpr unsigned char kIns = 82;
constexpr unsigned char kDel = 83;
constexpr unsigned char kShiftF1 = 84;  // ..93
constexpr unsigned char kCtrlF1 = 94;   // ..103
constexpr unsigned char kAltF1 = 104;   // ..113
constexpr unsigned char kCtrlLeft = 115;
constexpr unsigned char kCtrlRight = 116;
constexpr unsigned char kCtrlEnd = 117;
constexpr unsigned char kCtrlPgDn = 118;
constexpr unsigned char kCtrlHome = 119;
constexpr unsigned char kAlt1 = 120;  // Alt-1..Alt-9 are 120..128
constexpr unsigned char kAlt0 = 129;
constexpr unsigned char kAltMinus = 130;
constexpr unsigned char kAltEquals = 131;
constexpr unsigned char kCtrlPgUp = 132;
constexpr unsigned char kF11 = 133;
constexpr unsigned char kF12 = 134;
constexpr unsigned char kShiftF11 = 135;
constexpr unsigned char kShiftF12 = 136;
constexpr unsigned char kCtrlF11 = 137;
constexpr unsigned char kCtrlF12 = 138;
constexpr unsigned char kAltF11 = 139;
constexpr unsigned char kAltF12 = 140;
constexpr unsigned char kCtrlUp = 141;
constexpr unsigned char kCtrlCentre = 143;
constexpr unsigned char kCtrlDown = 145;
constexpr unsigned char kCtrlIns = 146;
constexpr unsigned char kCtrlDel = 147;
constexpr unsigned char kCtrlTab = 148;
constexpr unsigned char kAltHome = 151;
constexpr unsigned char kAltUp = 152;
constexpr unsigned char kAltPgUp = 153;
constexpr unsigned char kAltLeft = 155;
constexpr unsigned char kAltRight = 157;
constexpr unsigned char kAltEnd = 159;
constexpr unsigned char kAltDown = 160;
constexpr unsigned char kAltPgDn = 161;
constexpr unsigned char kAltIns = 162;
constexpr unsigned char kAltDel = 163;
constexpr unsigned char kAltTab = 165;
constexpr unsigned char kAltKeypadEnter = 166;
// A key the terminal sent that has no PC counterpart, or a sequence that could not be read. It is
// the scan code of the 1 key, which no PC key combination gives after NUL, and is no lower-case
// letter, so upper-casing a KeyString never turns it into a named key.
constexpr unsigned char kUnknown = 2;
// Marks a bracketed paste (see key::pasted): no PC key gives it after NUL.
constexpr unsigned char kPaste = 255;
}  // namespace scan

inline KeyString character(unsigned char c) {
  return KeyString(1, static_cast<char>(c));
}
inline KeyString extended(unsigned char scanCode) {
  return KeyString{'\0', static_cast<char>(scanCode)};
}
// The keys the program names, as the keyboard gives them.
inline const KeyString kEscKey = character(kEsc);
inline const KeyString kEnterKey = character(kEnter);
inline const KeyString kTabKey = character(kTab);
inline const KeyString kBackspaceKey = character(kBackspace);
inline const KeyString kShiftTabKey = extended(scan::kShiftTab);
inline const KeyString kUpKey = extended(scan::kUp);
inline const KeyString kDownKey = extended(scan::kDown);
inline const KeyString kLeftKey = extended(scan::kLeft);
inline const KeyString kRightKey = extended(scan::kRight);
inline const KeyString kHomeKey = extended(scan::kHome);
inline const KeyString kEndKey = extended(scan::kEnd);
inline const KeyString kDelKey = extended(scan::kDel);

// A key that gives a character: its code, Ctrl with a letter included (Ctrl-C is 3).
inline bool isCharacter(const KeyString& k) {
  return k.size() == 1;
}
inline unsigned char characterOf(const KeyString& k) {
  return static_cast<unsigned char>(k[0]);
}
// A key that gives no character: NUL and its scan code.
inline unsigned char scanCode(const KeyString& k) {
  return static_cast<unsigned char>(k[1]);
}
inline bool isExtended(const KeyString& k) {
  return k.size() == 2 && k[0] == '\0' && scanCode(k) != scan::kPaste;
}

// A bracketed paste as one key: NUL, scan::kPaste, then the pasted characters as PC codes. The
// control characters of the paste are already left out, so codes 32 to 255 (less 127) are
// characters to type and a NUL stands for one the PC character set cannot show.
inline KeyString pasted(std::string_view codes) {
  KeyString k{'\0', static_cast<char>(scan::kPaste)};
  k += codes;
  return k;
}
inline bool isPaste(const KeyString& k) {
  return k.size() >= 2 && k[0] == '\0' && scanCode(k) == scan::kPaste;
}
// The pasted characters of a paste key.
inline std::string_view pastedCodes(const KeyString& k) {
  return std::string_view(k).substr(2);
}

}  // namespace key

}  // namespace console
