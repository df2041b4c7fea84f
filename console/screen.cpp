/*
 * Codes become cells through store, which writes at the cursor and steps right. After column 80
 * the cursor rests at 81 and the row ends only when another code is stored, so filling the last
 * cell does not scroll by itself. write looks up codes below 32 in actionFor's table first, while
 * put stores every byte. Scrolling moves only the window's rows.
 */
#include "console/screen.h"

#include <algorithm>

namespace console {

namespace {

constexpr int kPastRowEnd = Screen::kCols + 1;

int clampRow(int row) {
  return std::clamp(row, 1, Screen::kRows);
}
int clampColumn(int column) {
  return std::clamp(column, 1, Screen::kCols);
}

}  // namespace

void Screen::setWindow(int top, int bottom) {
  top_ = clampRow(top);
  // A bottom above the top gives a window of one row: 10 and 5 become 10..10.
  bottom_ = std::max(top_, clampRow(bottom));
  row_ = top_;
  column_ = 1;
}

void Screen::clear() {
  for (auto& row : cells_) row.fill(Cell{32, attr_});
  row_ = 1;
  column_ = 1;
}

void Screen::setColours(int foreground, int background) {
  attr_ =
      static_cast<std::uint8_t>(std::clamp(background, 0, 7) * 16 + std::clamp(foreground, 0, 15));
}

void Screen::placeCursor(int row, int column, bool show) {
  row_ = clampRow(row);
  column_ = clampColumn(column);
  if (show) cursorVisible_ = true;
}

void Screen::lineEndBeforeLongText(std::size_t length) {
  // Every byte counts towards the cells the text needs, control codes included.
  const int cellsLeft = kPastRowEnd - column_;
  // From column 71 ten bytes still fit and eleven start a new row. At column 1 a new row would
  // give no more room, so longer text begins there and store wraps it.
  if (length > 0 && length > static_cast<std::size_t>(cellsLeft) && column_ != 1) lineEnd();
}

void Screen::write(std::string_view text, bool lineEnd) {
  lineEndBeforeLongText(text.size());
  for (char c : text) writeCode(static_cast<std::uint8_t>(c));
  if (lineEnd) this->lineEnd();
}

void Screen::put(std::string_view bytes, bool lineEnd) {
  lineEndBeforeLongText(bytes.size());
  for (char c : bytes) store(static_cast<std::uint8_t>(c));
  if (lineEnd) this->lineEnd();
}

void Screen::advanceToColumn(int column) {
  // The clamp also bounds the loop below: store takes the cursor no further than 81, so a larger
  // target would never be reached.
  column = clampColumn(column);
  // Past the row's end the cursor stands right of every column.
  if (column_ > column) lineEnd();
  while (column_ < column) store(32);
}

int Screen::readCell(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kCols) return 32;
  const int code = cells_[row - 1][column - 1].code;
  return code == 0 ? 32 : code;
}

int Screen::cursorColumn() const {
  return column_ > kCols ? 1 : column_;
}

void Screen::lineEnd() {
  column_ = 1;
  // Below the window, row 25 does not scroll: the cursor returns to column 1 and later text
  // overwrites that row.
  if (row_ == bottom_) {
    scrollUp();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void Screen::scrollUp() {
  // Index r holds row r + 1: with the window 5..7, rows 6 and 7 move to 5 and 6, then row 7 is
  // blanked.
  for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  cells_[bottom_ - 1].fill(Cell{32, attr_});
}

// The one list of the codes the console acts on instead of storing them.
Screen::Action Screen::actionFor(std::uint8_t code) {
  struct Control {
    std::uint8_t code;
    Action action;
  };
  static constexpr Control kControls[] = {
      {7, &Screen::ringBell},     {9, &Screen::tab},         {10, &Screen::lineEnd},
      {11, &Screen::home},        {12, &Screen::clear},      {13, &Screen::lineEnd},
      {28, &Screen::cursorRight}, {29, &Screen::cursorLeft}, {30, &Screen::cursorUp},
      {31, &Screen::cursorDown},
  };
  for (const Control& c : kControls) {
    if (c.code == code) return c.action;
  }
  return nullptr;
}

void Screen::writeCode(std::uint8_t code) {
  if (Action act = code < 32 ? actionFor(code) : nullptr) {
    (this->*act)();
  } else {
    store(code);
  }
}

void Screen::tab() {
  // At least one blank is stored, so from column 9 the cursor goes to 17; from 73 it stops at 81,
  // past the row's end.
  do {
    store(32);
  } while (column_ < 9 || (column_ - 1) % 8 != 0);
}

void Screen::home() {
  row_ = 1;
  column_ = 1;
}

// Cursor moves act from where the cursor shows, so past the row's end counts as column 80.
void Screen::cursorRight() {
  const int shown = cursorShownColumn();
  if (shown < kCols) {
    column_ = shown + 1;
  } else if (row_ < kRows) {
    ++row_;
    column_ = 1;
  } else {
    column_ = shown;
  }
}

void Screen::cursorLeft() {
  const int shown = cursorShownColumn();
  if (shown > 1) {
    column_ = shown - 1;
  } else if (row_ > 1) {
    --row_;
    column_ = kCols;
  }
}

void Screen::cursorUp() {
  row_ = std::max(1, row_ - 1);
  column_ = cursorShownColumn();
}

void Screen::cursorDown() {
  row_ = std::min(kRows, row_ + 1);
  column_ = cursorShownColumn();
}

void Screen::store(std::uint8_t code) {
  if (column_ > kCols) lineEnd();
  cells_[row_ - 1][column_ - 1] = Cell{code, attr_};
  ++column_;
}

}  // namespace console
