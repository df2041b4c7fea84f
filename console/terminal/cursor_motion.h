#pragma once
// The cheapest bytes that move a terminal's cursor: absolute, relative or a carriage return and a
// step, whichever the terminal has and is shortest.

#include <string>

#include "console/terminal/caps.h"
#include "console/terminal/param_string.h"

namespace console {

class CursorMotion {
 public:
  explicit CursorMotion(const TerminalCaps& caps);

  // The shortest bytes from (fromRow, fromCol) to (row, column), all counted from 1: empty when
  // the cursor is there. A 0 is a position not known: fromRow 0 allows only absolute moves,
  // fromCol 0 only moves to an absolute column.
  std::string move(int fromRow, int fromCol, int row, int column);

 private:
  std::string vertical(int from, int to);
  std::string horizontal(int from, int to);

  std::string home_, cr_, cuu1_, cud1_, cuf1_, cub1_;
  ExpandedCap cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_;
};

}  // namespace console
