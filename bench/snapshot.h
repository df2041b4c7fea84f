#pragma once
// The terminal's screen as the byte floor reads it: a grid of displayed cells, the cursor and
// the pen, taken from the emulator the measured program writes to.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/vterm_screen.h"

namespace bench {

// Displayed colours of a cell or of the pen: reverse video already applied; the terminal's
// default colours count as light grey (7) on black (0). Indexed colours keep their index, direct
// colours are 256 + 0xRRGGBB.
struct Pen {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool operator==(const Pen&) const = default;
};

struct Cell {
  uint32_t ch = ' ';  // 0 for the right half of a double-width character
  Pen pen;
};

struct Snapshot {
  int rows = 0;
  int cols = 0;
  std::vector<Cell> cells;  // row-major
  int cursorRow = 0;        // 0-based
  int cursorCol = 0;
  bool cursorVisible = true;
  Pen pen;  // what the next written character would get

  const Cell& at(int row, int col) const { return cells[static_cast<size_t>(row * cols + col)]; }
  std::string rowText(int row) const;  // UTF-8, trailing blanks kept
};

// A blank screen in the default colours with the cursor home, as before the program starts.
Snapshot blankSnapshot(int rows, int cols);

// What `screen` shows now.
Snapshot snapshotOf(const testkit::VtermScreen& screen);

}  // namespace bench
