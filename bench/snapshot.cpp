#include "bench/snapshot.h"

#include <utility>

#include "charset/utf8.h"

namespace bench {

namespace {

int colourIndex(const testkit::TermColour& colour, int normal) {
  switch (colour.kind) {
    case testkit::TermColour::Kind::kDefault:
      return normal;
    case testkit::TermColour::Kind::kIndexed:
      return colour.index;
    case testkit::TermColour::Kind::kRgb:
      break;
  }
  // The offset keeps direct colours clear of palette indices 0 to 255: RGB 1, 2, 3 gives 256 +
  // 65536 + 512 + 3 = 66307.
  return 256 + (colour.rgb.r << 16) + (colour.rgb.g << 8) + colour.rgb.b;
}

Pen displayed(const testkit::TermCell& cell) {
  Pen pen{colourIndex(cell.fg, 7), colourIndex(cell.bg, 0), cell.bold};
  // Defaults are already numbers here, so a reversed default cell becomes 0 on 7.
  if (cell.reverse) std::swap(pen.fg, pen.bg);
  return pen;
}

}  // namespace

std::string Snapshot::rowText(int row) const {
  std::string out;
  for (int col = 0; col < cols; ++col) {
    const uint32_t c = at(row, col).ch;
    if (c != 0) charset::appendUtf8(out, c);
  }
  return out;
}

Snapshot blankSnapshot(int rows, int cols) {
  Snapshot s;
  s.rows = rows;
  s.cols = cols;
  s.cells.assign(static_cast<size_t>(rows * cols), Cell{});
  return s;
}

Snapshot snapshotOf(const testkit::VtermScreen& screen) {
  Snapshot s = blankSnapshot(screen.rows(), screen.cols());
  for (int row = 0; row < s.rows; ++row) {
    for (int col = 0; col < s.cols; ++col) {
      // The emulator counts rows and columns from 1, the grid from 0.
      const testkit::TermCell cell = screen.cell(row + 1, col + 1);
      Cell& out = s.cells[static_cast<size_t>(row * s.cols + col)];
      out.ch = static_cast<uint32_t>(cell.ch);
      out.pen = displayed(cell);
    }
  }
  s.cursorRow = screen.cursorRow() - 1;
  s.cursorCol = screen.cursorCol() - 1;
  s.cursorVisible = screen.cursorVisible();
  s.pen = displayed(screen.pen());
  return s;
}

}  // namespace bench
