#pragma once
// The cheapest bytes that move a terminal's cursor: absolute, relative or a carriage return and a
// step, whichever the terminal has and is shortest.

#include <cstddef>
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
  // The same move appended to `out`, and its length alone: the moves are weighed before any is
  // made.
  void appendMove(int fromRow, int fromCol, int row, int column, std::string& out);
  std::size_t moveLength(int fromRow, int fromCol, int row, int column);

 private:
  // One way along one axis, or both at once: what it sends and how many bytes that is.
  struct Way {
    enum Kind {
      kNone,
      kStay,
      kCup,
      kHome,
      kRepeat,
      kCounted,
      kAbsolute,
      kCr,
      kCrRepeat,
      kCrCounted
    };
    Kind kind = kNone;
    int n = 0;  // steps, or the 0-based coordinate of an absolute move
    std::size_t length = 0;
    const std::string* one = nullptr;
    ExpandedCap* cap = nullptr;
  };
  struct Plan {
    Way first, second;  // the vertical then the horizontal way, or one absolute move
    bool have = false;
    std::size_t length() const { return first.length + second.length; }
  };
  Plan plan(int fromRow, int fromCol, int row, int column);
  Way vertical(int from, int to);
  Way horizontal(int from, int to);
  Way steps(const std::string& one, ExpandedCap& counted, int n, Way::Kind repeat, Way::Kind count,
            std::size_t before);
  void append(const Way& way, int row, int column, std::string& out);

  std::string home_, cr_, cuu1_, cud1_, cuf1_, cub1_;
  ExpandedCap cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_;
};

}  // namespace console
