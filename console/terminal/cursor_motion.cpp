#include "console/terminal/cursor_motion.h"

#include <cstddef>
#include <utility>

namespace console {

namespace {

// The shortest of the candidates offered; the first of equal length wins.
struct Shortest {
  std::string bytes;
  bool have = false;
  void consider(std::string candidate) {
    if (!have || candidate.size() < bytes.size()) {
      bytes = std::move(candidate);
      have = true;
    }
  }
};

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `n` cells one way (n > 0): the one-cell step repeated for a short way, or the counted step.
void considerSteps(Shortest& best, const std::string& one, ExpandedCap& counted, int n) {
  if (!one.empty() && n <= 4) best.consider(repeated(one, n));
  if (!counted.empty()) best.consider(counted.at(n));
}

}  // namespace

CursorMotion::CursorMotion(const TerminalCaps& caps)
    : home_(caps.home),
      cr_(caps.cr),
      cuu1_(caps.cuu1),
      cud1_(caps.cud1),
      cuf1_(caps.cuf1),
      cub1_(caps.cub1),
      cup_(caps.cup),
      hpa_(caps.hpa),
      vpa_(caps.vpa),
      cuf_(caps.cuf),
      cub_(caps.cub),
      cuu_(caps.cuu),
      cud_(caps.cud) {}

std::string CursorMotion::move(int fromRow, int fromCol, int row, int column) {
  Shortest best;
  if (fromRow == row && fromCol == column) return best.bytes;
  if (!cup_.empty()) best.consider(cup_.at(row - 1, column - 1));
  if (row == 1 && column == 1 && !home_.empty()) best.consider(home_);
  if (fromRow != 0) {
    std::string v = vertical(fromRow, row);
    std::string h = horizontal(fromCol, column);
    bool vOk = fromRow == row || !v.empty();
    bool hOk = (fromCol == column && fromCol != 0) || !h.empty();
    if (vOk && hOk) best.consider(v + h);
  }
  return best.bytes;
}

std::string CursorMotion::vertical(int from, int to) {
  Shortest best;
  if (from == to) return best.bytes;
  if (to > from) {
    considerSteps(best, cud1_, cud_, to - from);
  } else {
    considerSteps(best, cuu1_, cuu_, from - to);
  }
  if (!vpa_.empty()) best.consider(vpa_.at(to - 1));
  return best.bytes;
}

std::string CursorMotion::horizontal(int from, int to) {
  Shortest best;
  if (from == to && from != 0) return best.bytes;
  if (from != 0 && to > from) {
    considerSteps(best, cuf1_, cuf_, to - from);
  } else if (from != 0 && to < from) {
    considerSteps(best, cub1_, cub_, from - to);
  }
  if (!hpa_.empty()) best.consider(hpa_.at(to - 1));
  if (!cr_.empty()) {
    if (to > 1) {
      Shortest right;
      considerSteps(right, cuf1_, cuf_, to - 1);
      if (right.have) best.consider(cr_ + right.bytes);
    } else {
      best.consider(cr_);
    }
  }
  return best.bytes;
}

}  // namespace console
