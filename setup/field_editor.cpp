#include "setup/field_editor.h"

#include <algorithm>

#include "setup/field_table.h"

namespace {

const KeyString kEscKey = key::character(key::kEsc);
const KeyString kEnterKey = key::character(key::kEnter);
const KeyString kTabKey = key::character(key::kTab);
const KeyString kBackspaceKey = key::character(key::kBackspace);
const KeyString kShiftTabKey = key::extended(key::scan::kShiftTab);
const KeyString kUpKey = key::extended(key::scan::kUp);
const KeyString kDownKey = key::extended(key::scan::kDown);
const KeyString kLeftKey = key::extended(key::scan::kLeft);
const KeyString kRightKey = key::extended(key::scan::kRight);
const KeyString kHomeKey = key::extended(key::scan::kHome);
const KeyString kEndKey = key::extended(key::scan::kEnd);
const KeyString kDelKey = key::extended(key::scan::kDel);
// Stored in a cell and saved, it would end the file's data at the next load.
const KeyString kCtrlZKey = key::character(26);

void dropTrailingBlanks(std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

KeyString upperCased(KeyString k) {
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

std::string FieldEditor::bandCells() const {
  std::string cells;
  for (int c = state.column; c < state.column + state.width; ++c)
    cells += static_cast<char>(console.readCell(state.row, c));
  return cells;
}

void FieldEditor::paintBand() {
  EditorState& s = state;
  console.setColours(0, 7);
  console.placeCursor(s.row, s.column);
  std::string band(bandText(s.text, s.width));
  band.resize(static_cast<std::size_t>(s.width), ' ');
  console.write(band, true);
}

EditEnd FieldEditor::edit() {
  EditorState& s = state;
  const int first = s.column;
  const int last = s.column + s.width - 1;

  s.initial = s.text;
  paintBand();
  s.painted = bandCells();
  dropTrailingBlanks(s.painted);
  console.placeCursor(s.row, first, true);
  s.text.clear();

  // Whether the operator typed, deleted or blanked anything in the band during this visit.
  bool wroteInBand = false;
  for (;;) {
    // Keys typed while the previous key was handled are dropped.
    console.flushKeyboard();
    s.sample = console.cursorColumn();
    const int p = s.sample;
    // After the last cell the cursor shows on it again, while P stays one past for this cycle.
    if (p > last) console.placeCursor(s.row, last);
    s.lastKey = upperCased(console.waitKey());
    const KeyString& k = s.lastKey;

    if (k.empty()) return EditEnd::KeyboardGone;
    if (k == kEscKey) return EditEnd::Escaped;
    if (k == kEnterKey) break;
    if (k == kShiftTabKey) s.lastKey = kUpKey;
    if (k == kUpKey || k == kDownKey || k == kTabKey) break;
    if (k == kLeftKey && p > first) {
      console.placeCursor(s.row, p - 1);
    } else if (k == kRightKey && p < first + s.width) {
      console.placeCursor(s.row, p + 1);
    } else if (k == kBackspaceKey) {
      if (p > first) {
        deleteLeft();
        wroteInBand = true;
      } else {
        console.soundBell();
      }
    } else if (k == kHomeKey) {
      console.placeCursor(s.row, first);
    } else if (k == kEndKey) {
      console.placeCursor(s.row, last);
    } else if (k == kDelKey) {
      wroteInBand = true;
      console.placeCursor(s.row, first);
      console.write(std::string(static_cast<std::size_t>(s.width), ' '), true);
      console.placeCursor(s.row, first);
    } else if (k.size() > 1 || p + 1 > first + s.width || k == kCtrlZKey) {
      console.soundBell();
    } else {
      // Control characters go to the console too, which acts on some of them.
      const bool inBand = console.screen().cursorRow() == s.row && p >= first;
      console.write(k);
      // Typed into a cell when it stands there now; a code the console acted on does not count.
      if (inBand && console.readCell(s.row, p) == static_cast<unsigned char>(k[0]))
        wroteInBand = true;
    }
  }

  readBack();
  // Retyping a long value's shown part is an edit too: otherwise "1" typed over a stored "12"
  // would come back as "12" and the field could never be left forward with "1".
  if (!wroteInBand && s.text == s.painted) {
    s.text = s.initial;
    dropTrailingBlanks(s.text);
  }
  return EditEnd::Left;
}

void FieldEditor::readBack() {
  EditorState& s = state;
  s.text = bandCells();
  console.placeCursor(s.row, s.column);
  console.setColours(7, 0);
  console.write(s.text, true);
  dropTrailingBlanks(s.text);
}

void FieldEditor::deleteLeft() {
  EditorState& s = state;
  const int p = s.sample;
  const auto width = static_cast<std::size_t>(s.width);
  readBack();
  s.text.resize(width, ' ');
  // P lies beyond the cell one past the field only after a typed cursor control; such a P
  // deletes in the last cell as P one past does.
  const auto d = static_cast<std::size_t>(std::min(p - s.column - 1, s.width - 1));
  s.text = s.text.substr(0, d) + s.text.substr(d + 1) + ' ';
  console.placeCursor(s.row, s.column);
  console.setColours(0, 7);
  console.write(s.text, true);
  console.placeCursor(s.row, p - 1);
}
