#pragma once
// The PC text screen as a pure model: 25x80 cells of a code page 437 code and an attribute byte,
// the colour pair in force, the text window and the cursor. Knows nothing of terminals.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace console {

struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attr = 0x07;  // background * 16 + foreground
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Rows top..bottom become the text window; the cursor goes to row `top`, column 1.
  void setWindow(int top, int bottom);
  // Every cell becomes a blank in the pair in force; cursor to row 1, column 1.
  void clear();
  void setColours(int foreground, int background);
  // Places the cursor; `show` makes it visible for the rest of the run.
  void placeCursor(int row, int column, bool show = false);
  // Writes text at the cursor with the wrap, scroll and control-code rules; optionally a line end.
  void write(std::string_view text, bool lineEnd = false);
  // As write, but every byte goes into its cell as it stands, control codes included (they show
  // as their glyphs): for values, whose bytes must read back as they were.
  void put(std::string_view bytes, bool lineEnd = false);
  // A line end first if the cursor is right of `column`, then blanks until it stands on it.
  void advanceToColumn(int column);
  // The code shown in a cell; blanks and code 0 read as 32. Moves nothing.
  int readCell(int row, int column) const;
  // 1..80; 1 while the cursor stands past the row's end.
  int cursorColumn() const;
  // Whether write acts on `code` (a bell, a tab, a line end, a cursor move or a clear) instead of
  // storing it in a cell.
  static bool actsOn(std::uint8_t code) { return actionFor(code) != nullptr; }

  // Observers for presenting and testing.
  // Arguments outside the grid are clamped onto its edge.
  const Cell& cell(int row, int column) const {
    return cells_[std::clamp(row, 1, kRows) - 1][std::clamp(column, 1, kCols) - 1];
  }
  // Row `row` (clamped onto 1..kRows), its columns 1..kCols.
  std::span<const Cell, kCols> row(int row) const { return cells_[std::clamp(row, 1, kRows) - 1]; }
  int cursorRow() const { return row_; }
  // The column the cursor shows on: 1..80 (80 while past the row's end).
  int cursorShownColumn() const { return column_ > kCols ? kCols : column_; }
  bool cursorPastRowEnd() const { return column_ > kCols; }
  bool cursorVisible() const { return cursorVisible_; }
  std::uint8_t attribute() const { return attr_; }
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }
  // Bells rung by writing code 7 since the last call; the console sounds them.
  int takeBells() {
    int n = bells_;
    bells_ = 0;
    return n;
  }

 private:
  using Action = void (Screen::*)();
  // What write does with `code`; null for a code it stores.
  static Action actionFor(std::uint8_t code);

  void lineEndBeforeLongText(std::size_t length);
  void lineEnd();
  // Acts on a control code or stores the code.
  void writeCode(std::uint8_t code);
  void ringBell() { ++bells_; }
  void tab();
  void home();
  void cursorRight();
  void cursorLeft();
  void cursorUp();
  void cursorDown();
  void store(std::uint8_t code);
  void scrollUp();

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  std::uint8_t attr_ = 0x07;
  int top_ = 1;
  int bottom_ = kRows;
  int row_ = 1;
  int column_ = 1;  // kCols + 1 while past the row's end
  bool cursorVisible_ = false;
  int bells_ = 0;
};

}  // namespace console
