#pragma once
// Where the screen's rows show in the terminal's window: the window's size and the one screen
// row left out, as the window decides them (window.h) and the renderer follows them.

#include <algorithm>

#include "console/screen.h"

namespace console {

struct WindowLayout {
  int rows = Screen::kRows, cols = Screen::kCols;  // the window's size
  int droppedRow = 0;  // the screen row left out, the rows below it one up; 0: none

  // The window row screen row `row` shows on; 0 when it is left out or below the window.
  int windowRow(int row) const {
    if (row == droppedRow) return 0;
    const int shown = droppedRow != 0 && row > droppedRow ? row - 1 : row;
    return shown <= rows ? shown : 0;
  }
  // The window rows and columns the screen covers.
  int shownRows() const { return std::min(rows, Screen::kRows); }
  int shownCols() const { return std::min(cols, Screen::kCols); }
  // The window row the cursor of screen row `row` shows on.
  int cursorRow(int row) const { return std::min(row, shownRows()); }
  bool operator==(const WindowLayout&) const = default;
};

}  // namespace console
