#include "setup/field_editor.h"

#include <algorithm>

#include "setup/field_table.h"

namespace setup {

using console::KeyString;
namespace key = console::key;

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
// Typed control characters that get the bell and change nothing. Ctrl-Z stored in a cell and
// saved would end the file's data at the next load; the others the console would act on, moving
// the cursor off the field or clearing the screen.
constexpr unsigned char kRefusedCharacters[] = {
    10,  // Ctrl-J: line end
    11,  // Ctrl-K: cursor home
    12,  // Ctrl-L: clear
    26,  // Ctrl-Z: end of file
    28,  // Ctrl-\: right
    29,  // Ctrl-]: left
    30,  // Ctrl-^: up
    31,  // Ctrl-_: down
};

bool isRefused(const KeyString& k) {
  return key::isCharacter(k) &&
         std::ranges::find(kRefusedCharacters, key::characterOf(k)) != std::end(kRefusedCharacters);
}

void dropTrailingBlanks(std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::string withoutTrailingBlanks(std::string text) {
  dropTrailingBlanks(text);
  return text;
}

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
  console.put(band, true);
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
    // Keys typed while the previous key was handled wait their turn: a burst acts as the same
    // keys typed slowly.
    s.sample = console.cursorColumn();
    const int p = s.sample;
    // After the last cell the cursor shows on it again, while the sample stays one past for this
    // cycle.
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
      console.put(std::string(static_cast<std::size_t>(s.width), ' '), true);
      console.placeCursor(s.row, first);
    } else if (key::isPaste(k)) {
      if (typePasted(key::pastedCodes(k))) wroteInBand = true;
    } else if (!key::isCharacter(k) || p + 1 > first + s.width || isRefused(k)) {
      console.soundBell();
    } else {
      // Written, not put: the console rings for Ctrl-G and stores every other character.
      console.write(k);
      if (console.cursorColumn() != p) wroteInBand = true;
    }
  }

  readBack();
  // Retyping a long value's shown part is an edit too: otherwise "1" typed over a stored "12"
  // would come back as "12" and the field could never be left forward with "1".
  if (!wroteInBand && s.text == s.painted) s.text = withoutTrailingBlanks(s.initial);
  return EditEnd::Left;
}

void FieldEditor::readBack() {
  EditorState& s = state;
  s.text = bandCells();
  console.placeCursor(s.row, s.column);
  console.setColours(7, 0);
  console.put(s.text, true);
  dropTrailingBlanks(s.text);
}

void FieldEditor::deleteLeft() {
  EditorState& s = state;
  const int p = s.sample;
  const auto width = static_cast<std::size_t>(s.width);
  readBack();
  s.text.resize(width, ' ');
  // Defensive: a sampled column beyond the cell one past the field deletes in the last cell, as
  // one past does.
  const auto d = static_cast<std::size_t>(std::min(p - s.column - 1, s.width - 1));
  s.text = s.text.substr(0, d) + s.text.substr(d + 1) + ' ';
  console.placeCursor(s.row, s.column);
  console.setColours(0, 7);
  console.put(s.text, true);
  console.placeCursor(s.row, p - 1);
}

bool FieldEditor::typePasted(std::string_view codes) {
  EditorState& s = state;
  const int end = s.column + s.width;  // one past the field
  int column = s.sample;
  bool typed = false;
  for (char c : codes) {
    const auto code = static_cast<unsigned char>(c);
    // Left out by the keyboard already; a control code here must never act.
    if ((code > 0 && code < 32) || code == 127) continue;
    if (code == 0) {
      // A character the PC set cannot show takes no cell.
      console.soundBell();
      continue;
    }
    if (column >= end) {
      // The rest does not fit: dropped, with one bell for all of it.
      console.soundBell();
      break;
    }
    console.put(std::string_view(&c, 1));
    ++column;
    typed = true;
  }
  return typed;
}

}  // namespace setup
