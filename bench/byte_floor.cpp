#include "bench/byte_floor.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace bench {

namespace {

constexpr size_t kInfinity = std::numeric_limits<size_t>::max() / 4;
const Pen kDefaultPen{};

size_t digits(int n) {
  size_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

size_t utf8Length(uint32_t c) {
  if (c == 0) return 0;  // right half of a wide character: written with its left half
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

size_t fgParam(int colour) {
  if (colour < 16) return 2;  // 30-37, 90-97
  if (colour < 256) return 5 + digits(colour);
  return 16;  // 38;2;r;g;b
}

size_t bgParam(int colour) {
  if (colour < 8) return 2;   // 40-47
  if (colour < 16) return 3;  // 100-107
  if (colour < 256) return 5 + digits(colour);
  return 16;
}

size_t boldParam(bool bold) {
  return bold ? 1 : 2;
}  // 1, 22

// Lengths of the parameters that take `from` to `to`; fg and bold only when `wholePen`.
std::vector<size_t> params(const Pen& from, const Pen& to, bool wholePen) {
  std::vector<size_t> out;
  if (wholePen && from.fg != to.fg) out.push_back(fgParam(to.fg));
  if (from.bg != to.bg) out.push_back(bgParam(to.bg));
  if (wholePen && from.bold != to.bold) out.push_back(boldParam(to.bold));
  return out;
}

// "\e[" p1 ";" p2 ... "m"
size_t sgrLength(const std::vector<size_t>& ps) {
  size_t n = 3 + (ps.empty() ? 0 : ps.size() - 1);
  for (size_t p : ps) n += p;
  return n;
}

// "\e[" ";" p1 ";" p2 ... "m": a reset, then what differs from the default.
size_t resetSgrLength(const std::vector<size_t>& ps) {
  size_t n = 3;
  for (size_t p : ps) n += p + 1;
  return n;
}

struct Option {
  size_t cost;
  Pen pen;
};

// The ways to write `cell` with the pen at `pen`: the bytes and the pen afterwards.
std::vector<Option> writeOptions(const Pen& pen, const Cell& cell) {
  const size_t bytes = utf8Length(cell.ch);
  if (cell.ch == 0) return {{0, pen}};
  const bool blank = cell.ch == ' ';
  if (blank ? pen.bg == cell.pen.bg : pen == cell.pen) return {{bytes, pen}};
  std::vector<Option> out;
  Pen changed = blank ? Pen{pen.fg, cell.pen.bg, pen.bold} : cell.pen;
  out.push_back({bytes + sgrLength(params(pen, changed, !blank)), changed});
  Pen reset = blank ? Pen{kDefaultPen.fg, cell.pen.bg, false} : cell.pen;
  out.push_back({bytes + resetSgrLength(params(kDefaultPen, reset, true)), reset});
  return out;
}

bool sameLook(const Cell& a, const Cell& b) {
  if (a.ch != b.ch) return false;
  if (a.ch == ' ') return a.pen.bg == b.pen.bg;
  if (a.ch == 0) return true;
  return a.pen == b.pen;
}

// Whether REP with the pen at `pen`, repeating `last`, leaves `cell` looking right.
bool repeats(const Cell& last, const Pen& pen, const Cell& cell) {
  if (cell.ch != last.ch) return false;
  if (cell.ch == ' ') return pen.bg == cell.pen.bg;
  return pen == cell.pen;
}

class Planner {
 public:
  Planner(const Snapshot& after, FloorOptions options)
      : after_(after), rows_(after.rows), cols_(after.cols), options_(options) {}

  // Cursor motion; col may be cols_ (after writing the last column, wrap pending). When the
  // motion precedes a write, a pending wrap onto the next row's first cell costs nothing.
  size_t move(int r1, int c1, int r2, int c2, bool forWrite) const {
    if (r1 == r2 && c1 == c2) return 0;
    const bool pending = c1 == cols_;
    if (pending && forWrite && r2 == r1 + 1 && c2 == 0 && r2 < rows_) return 0;
    size_t best = 3 + (r2 > 0 ? digits(r2 + 1) : 0) + (c2 > 0 ? 1 + digits(c2 + 1) : 0);  // CUP
    size_t vertical = 0;
    if (r2 > r1) {
      const int d = r2 - r1;
      vertical = std::min<size_t>(static_cast<size_t>(d), 3 + (d > 1 ? digits(d) : 0));
    } else if (r2 < r1) {
      const int u = r1 - r2;
      vertical = std::min<size_t>(2 * static_cast<size_t>(u), 3 + (u > 1 ? digits(u) : 0));
    }
    if (r2 != r1) vertical = std::min(vertical, 3 + (r2 > 0 ? digits(r2 + 1) : 0));  // VPA
    const int from = pending ? cols_ - 1 : c1;
    size_t horizontal = 3 + (c2 > 0 ? digits(c2 + 1) : 0);  // HPA
    if (c2 == 0) horizontal = 1;                            // CR
    if (!(pending && c2 == from) && c2 == from) horizontal = 0;
    if (c2 > from) {
      const int n = c2 - from;
      horizontal = std::min(horizontal, 3 + (n > 1 ? digits(n) : 0));
      horizontal = std::min(horizontal, 1 + 3 + (c2 > 1 ? digits(c2) : 0));  // CR, CUF
    } else if (c2 < from) {
      const int n = from - c2;
      horizontal = std::min<size_t>(horizontal, static_cast<size_t>(n));  // BS
      horizontal = std::min(horizontal, 3 + (n > 1 ? digits(n) : 0));
    }
    return std::min(best, vertical + horizontal);
  }

  size_t run(const Snapshot& before) {
    const int total = rows_ * cols_;
    changed_.assign(static_cast<size_t>(total), false);
    for (int i = 0; i < total; ++i) {
      changed_[static_cast<size_t>(i)] =
          !sameLook(before.cells[static_cast<size_t>(i)], after_.cells[static_cast<size_t>(i)]);
    }
    nextChanged_.assign(static_cast<size_t>(total) + 1, total);
    for (int i = total - 1; i >= 0; --i) {
      nextChanged_[static_cast<size_t>(i)] =
          changed_[static_cast<size_t>(i)] ? i : nextChanged_[static_cast<size_t>(i) + 1];
    }
    states_.assign(static_cast<size_t>(total), {});
    best_ = kInfinity;
    expand(before.cursorRow, before.cursorCol, before.pen, 0, -1);
    for (int k = 0; k < total; ++k) {
      // Copy: expanding adds states only at later cells.
      const auto here = states_[static_cast<size_t>(k)];
      for (const auto& [pen, cost] : here) {
        expand(k / cols_, k % cols_ + 1, pen, cost, k);
      }
    }
    return best_;
  }

 private:
  void reach(int cell, const Pen& pen, size_t cost) {
    auto& list = states_[static_cast<size_t>(cell)];
    for (auto& [p, c] : list) {
      if (p == pen) {
        c = std::min(c, cost);
        return;
      }
    }
    list.emplace_back(pen, cost);
  }

  void write(int cell, const Pen& pen, size_t cost) {
    for (const Option& o : writeOptions(pen, after_.cells[static_cast<size_t>(cell)])) {
      reach(cell, o.pen, cost + o.cost);
    }
  }

  // From the cursor at (row, col) with `pen`, every changed cell before `last` + 1 written.
  void expand(int row, int col, const Pen& pen, size_t cost, int last) {
    const int total = rows_ * cols_;
    const int next = nextChanged_[static_cast<size_t>(last + 1)];
    if (next == total) {
      best_ = std::min(best_, cost + move(row, col, after_.cursorRow, after_.cursorCol, false));
      return;
    }
    write(next, pen, cost + move(row, col, next / cols_, next % cols_, true));
    // Cross an unchanged gap by writing its first cell again.
    if (last >= 0 && col < cols_) {
      const int here = row * cols_ + col;
      if (here < next) write(here, pen, cost);
    }
    if (options_.rep && last >= 0) {
      const Cell& repeated = after_.cells[static_cast<size_t>(last)];
      if (repeated.ch == 0) return;
      for (int n = 1; col - 1 + n < cols_; ++n) {
        const int cell = last + n;
        if (!repeats(repeated, pen, after_.cells[static_cast<size_t>(cell)])) break;
        reach(cell, pen, cost + 3 + (n > 1 ? digits(n) : 0));  // "\e[" n "b"
      }
    }
  }

  const Snapshot& after_;
  int rows_;
  int cols_;
  FloorOptions options_;
  std::vector<bool> changed_;
  std::vector<int> nextChanged_;
  std::vector<std::vector<std::pair<Pen, size_t>>> states_;
  size_t best_ = kInfinity;
};

}  // namespace

size_t floorBytes(const Snapshot& before, const Snapshot& after, FloorOptions options) {
  return Planner(after, options).run(before);
}

size_t firstScreenFloor(const Snapshot& after, FloorOptions options) {
  const size_t clear = 7;  // "\e[H\e[2J"
  return clear + floorBytes(blankSnapshot(after.rows, after.cols), after, options);
}

}  // namespace bench
