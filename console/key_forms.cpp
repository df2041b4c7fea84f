/*
 * Finds the KeyString of a key held with modifiers by looking it up in fixed tables. withMods
 * starts from a known key, altForm from a KeyString already produced, and altWithCharacter from a
 * typed character; the last two give unknown() when no table has a match.
 */
#include "console/key_forms.h"

#include <cstddef>
#include <string_view>

namespace console {

namespace key {

KeyString withMods(const Forms& f, Mods m) {
  // One modifier decides: Alt beats Ctrl, which beats Shift, so Ctrl+Shift yields the Ctrl form.
  return extended(m.alt ? f.alt : m.ctrl ? f.ctrl : m.shift ? f.shift : f.plain);
}

KeyString altForm(const KeyString& k) {
  static constexpr const Forms* kEditing[] = {
      &forms::kUp,  &forms::kDown, &forms::kRight, &forms::kLeft, &forms::kHome,  &forms::kEnd,
      &forms::kIns, &forms::kDel,  &forms::kPgUp,  &forms::kPgDn, &forms::kCentre};
  if (!isExtended(k)) return unknown();
  const unsigned char code = scanCode(k);
  auto has = [code](const Forms& f) {
    // Matching any of the four forms means a key already in its Alt form maps to itself.
    return code == f.plain || code == f.shift || code == f.ctrl || code == f.alt;
  };
  for (const Forms* f : kEditing) {
    if (has(*f)) return extended(f->alt);
  }
  for (const Forms& f : forms::kFunction) {
    if (has(f)) return extended(f.alt);
  }
  return unknown();
}

KeyString altWithCharacter(unsigned char c) {
  struct Row {
    std::string_view letters;
    unsigned char first;
  };
  // Letters stand in keyboard order because a code is the row's first plus the position: 'e' is at
  // 2, giving kAltQ + 2.
  static constexpr Row kLetterRows[] = {
      {"qwertyuiop", scan::kAltQ}, {"asdfghjkl", scan::kAltA}, {"zxcvbnm", scan::kAltZ}};
  struct Single {
    unsigned char c, scan;
  };
  static constexpr Single kOthers[] = {
      {'0', scan::kAlt0},
      {'-', scan::kAltMinus},
      {'=', scan::kAltEquals},
      {'[', scan::kAltLeftBracket},
      {']', scan::kAltRightBracket},
      {';', scan::kAltSemicolon},
      {'\'', scan::kAltQuote},
      {'`', scan::kAltBackquote},
      {'\\', scan::kAltBackslash},
      {',', scan::kAltComma},
      {'.', scan::kAltPeriod},
      {'/', scan::kAltSlash},
      {kBackspace, scan::kAltBackspace},
      {127, scan::kAltBackspace},
      {kTab, scan::kAltTab},
      {kEnter, scan::kAltEnter},
  };
  // Folds capitals, as the rows hold only small letters.
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (const Row& r : kLetterRows) {
    std::size_t at = r.letters.find(static_cast<char>(c));
    if (at != std::string_view::npos) return extended(static_cast<unsigned char>(r.first + at));
  }
  // '3' gives kAlt1 + 2; '0' has its own entry in kOthers.
  if (c >= '1' && c <= '9') return extended(static_cast<unsigned char>(scan::kAlt1 + (c - '1')));
  for (const Single& s : kOthers) {
    if (s.c == c) return extended(s.scan);
  }
  // Space yields the plain character, not an extended key.
  if (c == ' ') return character(' ');
  return unknown();
}

}  // namespace key

}  // namespace console
