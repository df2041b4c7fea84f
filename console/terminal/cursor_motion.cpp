/*
 * Prices the candidate ways to move a cursor, then writes only the winner. plan weighs a full
 * address and home against a vertical way paired with a horizontal one, and append turns the
 * chosen ways into bytes. moveLength and appendMove both go through plan, so the same choice is
 * measured and sent. Positions count from 1, with 0 for unknown, but the absolute capabilities are
 * given coordinates from 0.
 */
#include "console/terminal/cursor_motion.h"

namespace console {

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

namespace {

// Keeps the shortest of the ways offered; the first of equal length wins.
template <typename T>
void consider(T& best, bool& have, const T& candidate, std::size_t length) {
  if (!have || length < best.length) {
    best = candidate;
    have = true;
  }
}

}  // namespace

// `n` cells one way (n > 0): the one-cell step repeated for a short way, or the counted step.
CursorMotion::Way CursorMotion::steps(const std::string& one, ExpandedCap& counted, int n,
                                      Way::Kind repeat, Way::Kind count, std::size_t before) {
  Way best;
  bool have = false;
  // Offered first, the repeat wins a tie: four steps with a one-byte cub1 beat a four-byte counted
  // form. With a three-byte cuf1, two steps cost 6, so a four-byte counted form wins.
  if (!one.empty() && n <= 4) {
    Way w{repeat, n, before + one.size() * static_cast<std::size_t>(n), &one, nullptr};
    consider(best, have, w, w.length);
  }
  if (!counted.empty()) {
    Way w{count, n, before + counted.length(n), nullptr, &counted};
    consider(best, have, w, w.length);
  }
  return best;
}

CursorMotion::Way CursorMotion::vertical(int from, int to) {
  if (from == to) return Way{Way::kStay};
  Way best = to > from ? steps(cud1_, cud_, to - from, Way::kRepeat, Way::kCounted, 0)
                       : steps(cuu1_, cuu_, from - to, Way::kRepeat, Way::kCounted, 0);
  // When steps finds no way it returns kNone with length 0; counted as an offer, that would beat
  // vpa.
  bool have = best.kind != Way::kNone;
  if (!vpa_.empty()) {
    Way w{Way::kAbsolute, to - 1, vpa_.length(to - 1), nullptr, &vpa_};
    consider(best, have, w, w.length);
  }
  return best;
}

CursorMotion::Way CursorMotion::horizontal(int from, int to) {
  // From an unknown column (0) nothing can be stepped or skipped, so only hpa or a carriage return
  // can serve.
  if (from == to && from != 0) return Way{Way::kStay};
  Way best;
  if (from != 0 && to > from) {
    best = steps(cuf1_, cuf_, to - from, Way::kRepeat, Way::kCounted, 0);
  } else if (from != 0 && to < from) {
    best = steps(cub1_, cub_, from - to, Way::kRepeat, Way::kCounted, 0);
  }
  bool have = best.kind != Way::kNone;
  if (!hpa_.empty()) {
    Way w{Way::kAbsolute, to - 1, hpa_.length(to - 1), nullptr, &hpa_};
    consider(best, have, w, w.length);
  }
  if (!cr_.empty()) {
    if (to > 1) {
      // The return puts the cursor in column 1, so column 5 is 4 steps right; the return's own
      // bytes are added to the price.
      Way right = steps(cuf1_, cuf_, to - 1, Way::kCrRepeat, Way::kCrCounted, cr_.size());
      if (right.kind != Way::kNone) consider(best, have, right, right.length);
    } else {
      Way w{Way::kCr, 0, cr_.size()};
      consider(best, have, w, w.length);
    }
  }
  return best;
}

CursorMotion::Plan CursorMotion::plan(int fromRow, int fromCol, int row, int column) {
  Plan best;
  if (fromRow == row && fromCol == column) return best;
  bool have = false;
  auto offer = [&](const Way& first, const Way& second) {
    std::size_t length = first.length + second.length;
    if (!have || length < best.length()) {
      best.first = first;
      best.second = second;
      have = true;
    }
  };
  // Being first, the full address is replaced only by something strictly shorter.
  if (!cup_.empty()) offer(Way{Way::kCup, 0, cup_.length(row - 1, column - 1)}, Way{Way::kStay});
  if (row == 1 && column == 1 && !home_.empty()) {
    offer(Way{Way::kHome, 0, home_.size()}, Way{Way::kStay});
  }
  if (fromRow != 0) {
    Way v = vertical(fromRow, row);
    Way h = horizontal(fromCol, column);
    // Both axes need a way, since half a move would end in the wrong cell.
    if (v.kind != Way::kNone && h.kind != Way::kNone) offer(v, h);
  }
  best.have = have;
  return best;
}

void CursorMotion::append(const Way& way, int row, int column, std::string& out) {
  switch (way.kind) {
    case Way::kNone:
    case Way::kStay:
      return;
    // This way needs two coordinates and n holds one, so they come from the arguments.
    case Way::kCup:
      cup_.appendTo(out, row - 1, column - 1);
      return;
    case Way::kHome:
      out += home_;
      return;
    case Way::kCr:
      out += cr_;
      return;
    case Way::kCrRepeat:
      out += cr_;
      [[fallthrough]];
    case Way::kRepeat:
      for (int i = 0; i < way.n; ++i) out += *way.one;
      return;
    case Way::kCrCounted:
      out += cr_;
      [[fallthrough]];
    case Way::kCounted:
    case Way::kAbsolute:
      way.cap->appendTo(out, way.n);
      return;
  }
}

void CursorMotion::appendMove(int fromRow, int fromCol, int row, int column, std::string& out) {
  const Plan p = plan(fromRow, fromCol, row, column);
  if (!p.have) return;
  // For a full address or home the second way is kStay, which adds nothing.
  append(p.first, row, column, out);
  append(p.second, row, column, out);
}

std::size_t CursorMotion::moveLength(int fromRow, int fromCol, int row, int column) {
  const Plan p = plan(fromRow, fromCol, row, column);
  return p.have ? p.length() : 0;
}

std::string CursorMotion::move(int fromRow, int fromCol, int row, int column) {
  std::string out;
  appendMove(fromRow, fromCol, row, column, out);
  return out;
}

}  // namespace console
