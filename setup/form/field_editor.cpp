#include "setup/form/field_editor.h"

#include <algorithm>

#include "console/screen.h"
#include "setup/fields/field_table.h"

namespace setup {

using console::KeyString;
namespace key = console::key;

namespace {

// Typed control characters that get the bell and change nothing: the codes the console acts on,
// which would move the cursor off the field or clear the screen, but the bell, which rings as
// written; and Ctrl-Z, which stored in a cell and saved would end the file's data at the next
// load.
bool isRefused(unsigned char code) {
  return (console::Screen::actsOn(code) && code != key::kCtrlG) || code == key::kCtrlZ;
}

}  // namespace

std::string FieldEditor::bandCells() const {
  std::string cells;
  for (int c = first(); c <= last(); ++c)
    cells += static_cast<char>(console_.readCell(state_.row, c));
  return cells;
}

void FieldEditor::paintBand() {
  console_.setColours(0, 7);
  console_.placeCursor(state_.row, first());
  std::string band(bandText(state_.text, state_.width));
  band.resize(static_cast<std::size_t>(state_.width), ' ');
  console_.put(band, true);
}

EditEnd FieldEditor::edit() {
  begin();
  for (;;) {
    // Keys typed while the previous key was handled wait their turn: a burst acts as the same
    // keys typed slowly.
    const KeyString& k = nextKey();
    if (k.empty()) return EditEnd::KeyboardGone;
    if (k == key::kEscKey) return EditEnd::Escaped;
    if (leaves(k)) break;
    handle(k);
  }
  finish();
  return EditEnd::Left;
}

void FieldEditor::begin() {
  initial_ = state_.text;
  paintBand();
  painted_ = bandCells();
  painted_ = withoutTrailingBlanks(painted_);
  console_.placeCursor(state_.row, first(), true);
  state_.text.clear();
  wroteInBand_ = false;
}

const KeyString& FieldEditor::nextKey() {
  sample_ = console_.cursorColumn();
  // After the last cell the cursor shows on it again, while the sample stays one past for this
  // cycle.
  if (sample_ > last()) console_.placeCursor(state_.row, last());
  state_.lastKey = upperCased(console_.waitKey());
  return state_.lastKey;
}

bool FieldEditor::leaves(const KeyString& k) {
  if (k == key::kShiftTabKey) {
    state_.lastKey = key::kUpKey;
    return true;
  }
  return k == key::kEnterKey || k == key::kUpKey || k == key::kDownKey || k == key::kTabKey;
}

void FieldEditor::handle(const KeyString& k) {
  if (moveCursor(k)) return;
  if (k == key::kBackspaceKey) {
    deleteLeft();
  } else if (k == key::kDelKey) {
    blankBand();
  } else if (key::isPaste(k)) {
    typePasted(key::pastedCodes(k));
  } else {
    typeCharacter(k);
  }
}

bool FieldEditor::moveCursor(const KeyString& k) {
  int to = 0;
  if (k == key::kLeftKey && sample_ > first()) {
    to = sample_ - 1;
  } else if (k == key::kRightKey && sample_ < end()) {
    to = sample_ + 1;
  } else if (k == key::kHomeKey) {
    to = first();
  } else if (k == key::kEndKey) {
    to = last();
  } else {
    return false;
  }
  console_.placeCursor(state_.row, to);
  return true;
}

void FieldEditor::finish() {
  readBack();
  // Retyping a long value's shown part is an edit too: otherwise "1" typed over a stored "12"
  // would come back as "12" and the field could never be left forward with "1".
  if (!wroteInBand_ && state_.text == painted_) state_.text = withoutTrailingBlanks(initial_);
}

void FieldEditor::readBack() {
  state_.text = bandCells();
  console_.placeCursor(state_.row, first());
  console_.setColours(7, 0);
  console_.put(state_.text, true);
  state_.text = withoutTrailingBlanks(state_.text);
}

void FieldEditor::deleteLeft() {
  const int p = sample_;
  if (p <= first()) {
    console_.soundBell();
    return;
  }
  wroteInBand_ = true;
  const auto width = static_cast<std::size_t>(state_.width);
  readBack();
  std::string& text = state_.text;
  text.resize(width, ' ');
  // Defensive: a sampled column beyond the cell one past the field deletes in the last cell, as
  // one past does.
  const auto d = static_cast<std::size_t>(std::min(p - first() - 1, state_.width - 1));
  text = text.substr(0, d) + text.substr(d + 1) + ' ';
  console_.placeCursor(state_.row, first());
  console_.setColours(0, 7);
  console_.put(text, true);
  console_.placeCursor(state_.row, p - 1);
}

void FieldEditor::blankBand() {
  wroteInBand_ = true;
  console_.placeCursor(state_.row, first());
  console_.put(std::string(static_cast<std::size_t>(state_.width), ' '), true);
  console_.placeCursor(state_.row, first());
}

void FieldEditor::typePasted(std::string_view codes) {
  int column = sample_;
  for (char c : codes) {
    const auto code = static_cast<unsigned char>(c);
    // Left out by the keyboard already; a control code here must never act.
    if ((code > 0 && code < 32) || code == 127) continue;
    if (code == 0) {
      // A character the PC set cannot show takes no cell.
      console_.soundBell();
      continue;
    }
    if (column >= end()) {
      // The rest does not fit: dropped, with one bell for all of it.
      console_.soundBell();
      break;
    }
    console_.put(std::string_view(&c, 1));
    ++column;
    wroteInBand_ = true;
  }
}

void FieldEditor::typeCharacter(const KeyString& k) {
  if (!key::isCharacter(k) || sample_ + 1 > end() || isRefused(key::characterOf(k))) {
    console_.soundBell();
    return;
  }
  // Written, not put: the console rings for Ctrl-G and stores every other character.
  console_.write(k);
  if (console_.cursorColumn() != sample_) wroteInBand_ = true;
}

}  // namespace setup
