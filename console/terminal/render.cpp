#include "console/terminal/render.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
// Cursor motions are a handful of bytes; rewriting more cells than this never pays.
constexpr int kNoCost = 1 << 20;
// A present changing more cells than this is also tried as a clear and a paint from blank.
constexpr int kRepaintCheck = 200;

std::size_t at(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kCols + (column - 1));
}

// An attribute sequence of the plain form ESC [ params m, which merges with its neighbours.
bool plainSgr(std::string_view s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `candidate` replaces `best` when it is shorter; an empty `best` means none yet (`have`).
void consider(std::string& best, bool& have, std::string candidate) {
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalCaps caps, bool utf8)
    : caps_(std::move(caps)),
      glyphs_(makeGlyphTable(
          utf8, (caps_.smacs.empty() || caps_.rmacs.empty()) ? std::string() : caps_.acsc)),
      cup_((kRows + 1) * (kCols + 1)),
      hpa_(kCols + 1),
      vpa_(kRows + 1),
      cuf_(kCols + 1),
      cub_(kCols + 1),
      cuu_(kRows + 1),
      cud_(kRows + 1),
      setaf_(16),
      setab_(16) {
  for (int attr = 0; attr < 256; ++attr) {
    Pen pen = penFor(static_cast<std::uint8_t>(attr), caps_.colors);
    pens_[static_cast<std::size_t>(attr)] = pen;
    blankPens_[static_cast<std::size_t>(attr)] = blankPen(pen);
  }
  usesLineDrawing_ =
      std::any_of(glyphs_.begin(), glyphs_.end(), [](const Glyph& g) { return g.lineDrawing; });
  std::size_t rmacsAt = caps_.rmacs.empty() ? std::string::npos : caps_.sgr0.find(caps_.rmacs);
  sgr0EndsLineDrawing_ = rmacsAt != std::string::npos;
  // With the alternate set known to be off, resetting it again is wasted bytes.
  plainReset_ = caps_.sgr0;
  if (sgr0EndsLineDrawing_) plainReset_.erase(rmacsAt, caps_.rmacs.size());
}

void TerminalRenderer::invalidate() {
  st_.painted = false;
  st_.notice = false;
  st_.row = st_.col = 0;
  st_.penKnown = false;
  st_.lineDrawing = -1;
  st_.cursorShown = -1;
}

std::string TerminalRenderer::restoreSequence() const {
  std::string s = caps_.sgr0;
  if (usesLineDrawing_ && !sgr0EndsLineDrawing_) s += caps_.rmacs;
  s += caps_.cnorm;
  return s;
}

TerminalRenderer::Shown TerminalRenderer::visual(const Cell& cell) const {
  Shown s;
  s.code = cell.code == 0 ? 32 : cell.code;
  s.pen = glyphs_[s.code].blank ? blankPens_[cell.attr] : pens_[cell.attr];
  s.known = true;
  return s;
}

bool TerminalRenderer::rowUnchanged(const State& st, const Screen& screen, int row) {
  const auto& before = st.model[static_cast<std::size_t>(row - 1)];
  // A row's cells lie side by side in the model.
  return st.clean[static_cast<std::size_t>(row - 1)] &&
         std::memcmp(before.data(), &screen.cell(row, 1), sizeof before) == 0;
}

// A window of 24 rows drops the bottom rule, the row the form can best spare, and keeps the
// footer on its bottom row.
int TerminalRenderer::terminalRow(int row) const {
  if (rows_ == kRows - 1) {
    if (row < kRows - 1) return row;
    return row == kRows ? kRows - 1 : 0;
  }
  return row <= rows_ ? row : 0;
}

int TerminalRenderer::cursorRow(int row) const {
  return std::min(row, shownRows());
}

int TerminalRenderer::shownRows() const {
  return std::min(rows_, kRows);
}

void TerminalRenderer::render(const Screen& screen, int rows, int cols, std::string& out) {
  rows_ = rows;
  cols_ = cols;
  sgrEnd_ = std::string::npos;
  if (rows < 1 || cols < 1 || (!fits(rows, cols) && !clipped_)) {
    showNotice(rows, cols, out);
    return;
  }
  if (!st_.painted || st_.notice || st_.winRows != rows || st_.winCols != cols) {
    clearAll(st_, out, &screen);
    paint(screen, st_, out);
    return;
  }
  int changed = 0;
  for (int r = 1; r <= kRows; ++r) {
    int shown = terminalRow(r);
    if (shown == 0 || rowUnchanged(st_, screen, r)) continue;
    for (int c = 1; c <= shownCols(); ++c) {
      if (!(st_.cells[at(shown, c)] == visual(screen.cell(r, c)))) ++changed;
    }
  }
  if (changed <= kRepaintCheck) {
    paint(screen, st_, out);
    return;
  }
  // Much has changed: a clear and a paint from blank may be shorter.
  State incremental = st_;
  std::string a;
  paint(screen, incremental, a);
  State fresh = st_;
  std::string b;
  sgrEnd_ = std::string::npos;
  clearAll(fresh, b, &screen);
  paint(screen, fresh, b);
  if (b.size() < a.size()) {
    st_ = fresh;
    out += b;
  } else {
    st_ = incremental;
    out += a;
  }
}

void TerminalRenderer::clearAll(State& st, std::string& out, const Screen* screen) {
  resetAttributes(st, out);
  if (usesLineDrawing_) {
    out += caps_.enacs;  // some terminals must be told which set the alternate one is
    if (!sgr0EndsLineDrawing_) setLineDrawing(st, false, out);
  }
  // The colours most blanks of the shown screen have: filled by the terminal, they need no
  // bytes of their own.
  int fill = -1;
  if (screen != nullptr && caps_.colors > 0 && caps_.bce) {
    std::array<int, 256> count{};
    for (int r = 1; r <= kRows; ++r) {
      if (terminalRow(r) == 0) continue;
      for (int c = 1; c <= shownCols(); ++c) {
        const Cell& cell = screen->cell(r, c);
        if (glyphs_[cell.code == 0 ? 32 : cell.code].blank) ++count[cell.attr];
      }
    }
    fill = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  }
  // A window no larger than what is shown is cleared in the fill colours at once; cells outside
  // the screen keep the terminal's own colours, so a larger one is cleared plainly and the shown
  // rows erased in the fill colours.
  bool whole = shownRows() == rows_ && shownCols() == cols_;
  if (fill >= 0 && whole) setPen(st, pens_[static_cast<std::size_t>(fill)], out);
  bool cleared = !caps_.clear.empty();
  out += caps_.clear;
  Shown blank;
  blank.known = cleared;
  if (fill >= 0 && whole) blank.pen = blankPens_[static_cast<std::size_t>(fill)];
  for (Shown& s : st.cells) s = blank;
  st.clean.fill(false);
  st.row = cleared ? 1 : 0;
  st.col = cleared ? 1 : 0;
  st.painted = true;
  st.notice = false;
  st.winRows = rows_;
  st.winCols = cols_;
  if (fill < 0 || whole || !cleared || caps_.ech.empty()) return;
  std::string erase = expandCap(caps_.ech, shownCols());
  const Pen& pen = pens_[static_cast<std::size_t>(fill)];
  for (int r = 1; r <= shownRows(); ++r) {
    moveTo(st, r, 1, out);
    setPen(st, pen, out);
    out += erase;
    for (int c = 1; c <= shownCols(); ++c)
      st.cells[at(r, c)].pen = blankPens_[static_cast<std::size_t>(fill)];
  }
}

void TerminalRenderer::showNotice(int rows, int cols, std::string& out) {
  if (st_.notice && st_.winRows == rows && st_.winCols == cols) return;
  clearAll(st_, out, nullptr);
  // Whole, then split at its sentences, then shortened; a tiny window gets what fits.
  constexpr std::string_view kLayouts[][2] = {
      {kSmallWindowNotice, {}},
      {"Window too small: 80x24 needed.", "Esc saves and ends."},
      {"80x24 needed. Esc saves and ends.", {}},
      {"80x24 needed.", "Esc saves and ends."},
  };
  auto fitsIn = [&](const std::string_view(&lines)[2]) {
    int n = lines[1].empty() ? 1 : 2;
    return n <= rows && static_cast<int>(std::max(lines[0].size(), lines[1].size())) <= cols;
  };
  const std::string_view(*layout)[2] = rows >= 2 ? &kLayouts[3] : &kLayouts[2];
  for (const auto& candidate : kLayouts) {
    if (fitsIn(candidate)) {
      layout = &candidate;
      break;
    }
  }
  int lines = ((*layout)[1].empty() || rows < 2) ? 1 : 2;
  int top = (rows - lines) / 2 + 1;
  for (int i = 0; i < lines && rows >= 1 && cols >= 1; ++i) {
    std::string_view text = (*layout)[i].substr(0, static_cast<std::size_t>(cols));
    int column = (cols - static_cast<int>(text.size())) / 2 + 1;
    out += expandCap(caps_.cup, top + i - 1, column - 1);
    out += text;
  }
  if (st_.cursorShown != 0 && !caps_.civis.empty()) out += caps_.civis;
  st_.cursorShown = 0;
  st_.row = st_.col = 0;
  // What the terminal shows is no screen content: the next full-size render clears first.
  st_.painted = false;
  st_.notice = true;
  st_.winRows = rows;
  st_.winCols = cols;
}

void TerminalRenderer::paint(const Screen& screen, State& st, std::string& out) {
  for (int r = 1; r <= kRows; ++r) {
    int shown = terminalRow(r);
    if (shown == 0 || rowUnchanged(st, screen, r)) continue;
    auto& model = st.model[static_cast<std::size_t>(r - 1)];
    std::memcpy(model.data(), &screen.cell(r, 1), sizeof model);
    bool clean = true;
    for (int c = 1; c <= shownCols(); ++c) {
      const Cell& cell = screen.cell(r, c);
      if (st.cells[at(shown, c)] == visual(cell)) continue;
      // Writing the bottom-right cell of a terminal that wraps at once would scroll it.
      if (shown == rows_ && c == cols_ && caps_.autoWrap && !caps_.lateWrap) {
        clean = false;
        continue;
      }
      if (st.row == shown && st.col != 0 && st.col < c) {
        std::string move = bestMove(st, shown, c);
        int limit = static_cast<int>(move.size());
        if (rewriteCost(st, screen, r, shown, st.col, c, limit) <= limit) {
          for (int g = st.col; g < c; ++g) emitCell(st, shown, g, screen.cell(r, g), out);
        } else {
          out += move;
          st.col = c;
        }
      } else {
        moveTo(st, shown, c, out);
      }
      emitCell(st, shown, c, cell, out);
    }
    st.clean[static_cast<std::size_t>(r - 1)] = clean;
  }
  moveTo(st, cursorRow(screen.cursorRow()), std::min(screen.cursorShownColumn(), shownCols()), out);
  int want = screen.cursorVisible() ? 1 : 0;
  if (st.cursorShown != want) {
    const std::string& seq = want ? caps_.cnorm : caps_.civis;
    if (!seq.empty()) {
      out += seq;
      st.cursorShown = want;
    }
  }
}

int TerminalRenderer::rewriteCost(const State& st, const Screen& screen, int row, int shownRow,
                                  int from, int to, int limit) const {
  int cost = 0;
  for (int c = from; c < to; ++c) {
    const Cell& cell = screen.cell(row, c);
    Shown v = visual(cell);
    if (!(st.cells[at(shownRow, c)] == v) || !st.penKnown) return kNoCost;
    const Glyph& g = glyphs_[v.code];
    if (g.blank) {
      if (!(blankPen(st.pen) == v.pen)) return kNoCost;
    } else if (!(st.pen == v.pen) || (g.lineDrawing ? 1 : 0) != st.lineDrawing) {
      return kNoCost;
    }
    cost += g.size;
    if (cost > limit) return kNoCost;
  }
  return cost;
}

void TerminalRenderer::emitCell(State& st, int row, int column, const Cell& cell,
                                std::string& out) {
  Shown v = visual(cell);
  const Glyph& g = glyphs_[v.code];
  if (g.blank) {
    // A blank shows only its background: any pen with that background will do.
    if (!st.penKnown || !(blankPen(st.pen) == v.pen)) setPen(st, pens_[cell.attr], out);
  } else {
    setPen(st, pens_[cell.attr], out);
    if ((g.lineDrawing ? 1 : 0) != st.lineDrawing) setLineDrawing(st, g.lineDrawing, out);
  }
  out.append(g.bytes, g.size);
  st.cells[at(row, column)] = v;
  if (column < cols_) {
    st.col = column + 1;
  } else if (!caps_.autoWrap) {
    st.col = cols_;
  } else if (caps_.lateWrap) {
    st.col = 0;  // the wrap is pending; only an absolute column is safe
  } else {
    st.row = row + 1;
    st.col = 1;
  }
}

std::string TerminalRenderer::bestMove(const State& st, int row, int column) {
  std::string best;
  bool have = false;
  if (st.row == row && st.col == column) return best;
  if (!caps_.cup.empty()) {
    consider(best, have, cached(cup_, at(row, column), caps_.cup, row - 1, column - 1));
  }
  if (row == 1 && column == 1 && !caps_.home.empty()) consider(best, have, caps_.home);
  if (st.row != 0) {
    std::string v = vertical(st.row, row);
    std::string h = horizontal(st.col, column);
    bool vOk = st.row == row || !v.empty();
    bool hOk = (st.col == column && st.col != 0) || !h.empty();
    if (vOk && hOk) consider(best, have, v + h);
  }
  return best;
}

void TerminalRenderer::moveTo(State& st, int row, int column, std::string& out) {
  if (st.row == row && st.col == column) return;
  out += bestMove(st, row, column);
  st.row = row;
  st.col = column;
}

std::string TerminalRenderer::vertical(int from, int to) {
  std::string best;
  bool have = false;
  if (from == to) return best;
  int d = to - from;
  if (d > 0) {
    if (!caps_.cud1.empty() && d <= 4) consider(best, have, repeated(caps_.cud1, d));
    if (!caps_.cud.empty())
      consider(best, have, cached(cud_, static_cast<std::size_t>(d), caps_.cud, d));
  } else {
    if (!caps_.cuu1.empty() && -d <= 4) consider(best, have, repeated(caps_.cuu1, -d));
    if (!caps_.cuu.empty())
      consider(best, have, cached(cuu_, static_cast<std::size_t>(-d), caps_.cuu, -d));
  }
  if (!caps_.vpa.empty())
    consider(best, have, cached(vpa_, static_cast<std::size_t>(to), caps_.vpa, to - 1));
  return best;
}

std::string TerminalRenderer::horizontal(int from, int to) {
  std::string best;
  bool have = false;
  if (from == to && from != 0) return best;
  if (from != 0) {
    int d = to - from;
    if (d > 0) {
      if (!caps_.cuf1.empty() && d <= 4) consider(best, have, repeated(caps_.cuf1, d));
      if (!caps_.cuf.empty())
        consider(best, have, cached(cuf_, static_cast<std::size_t>(d), caps_.cuf, d));
    } else {
      if (!caps_.cub1.empty() && -d <= 4) consider(best, have, repeated(caps_.cub1, -d));
      if (!caps_.cub.empty())
        consider(best, have, cached(cub_, static_cast<std::size_t>(-d), caps_.cub, -d));
    }
  }
  if (!caps_.hpa.empty())
    consider(best, have, cached(hpa_, static_cast<std::size_t>(to), caps_.hpa, to - 1));
  if (!caps_.cr.empty()) {
    std::string s = caps_.cr;
    if (to > 1) {
      std::string right;
      bool haveRight = false;
      if (!caps_.cuf1.empty() && to - 1 <= 4)
        consider(right, haveRight, repeated(caps_.cuf1, to - 1));
      if (!caps_.cuf.empty()) {
        consider(right, haveRight,
                 cached(cuf_, static_cast<std::size_t>(to - 1), caps_.cuf, to - 1));
      }
      if (haveRight) consider(best, have, s + right);
    } else {
      consider(best, have, s);
    }
  }
  return best;
}

void TerminalRenderer::resetAttributes(State& st, std::string& out) {
  appendSgr(out, resetFor(st));
  st.pen = Pen{};
  st.penKnown = true;
  if (sgr0EndsLineDrawing_ || !usesLineDrawing_) {
    st.lineDrawing = 0;
  } else {
    st.lineDrawing = -1;
  }
}

void TerminalRenderer::setPen(State& st, const Pen& pen, std::string& out) {
  if (st.penKnown && st.pen == pen) return;
  const std::string& boldOn = caps_.bold;
  const std::string& reverseOn = caps_.rev.empty() ? caps_.smso : caps_.rev;
  // Each way there is a list of sequences; the shortest list, merged, is sent.
  std::vector<std::string_view> fromReset{resetFor(st)};
  if (pen.bold) fromReset.push_back(boldOn);
  if (pen.reverse) fromReset.push_back(reverseOn);
  if (pen.fg != -1) fromReset.push_back(fgString(pen.fg));
  if (pen.bg != -1) fromReset.push_back(bgString(pen.bg));
  std::vector<std::string_view> best = fromReset;
  bool viaReset = true;

  const Pen& cur = st.pen;
  bool canAdd = st.penKnown && (cur.bold <= pen.bold) && (cur.reverse <= pen.reverse);
  bool toDefault = (cur.fg != -1 && pen.fg == -1) || (cur.bg != -1 && pen.bg == -1);
  if (canAdd && toDefault && caps_.op.empty()) canAdd = false;
  if (canAdd) {
    std::vector<std::string_view> add;
    Pen now = cur;
    if (toDefault) {
      add.push_back(caps_.op);
      now.fg = now.bg = -1;
    }
    if (pen.bold && !now.bold) add.push_back(boldOn);
    if (pen.reverse && !now.reverse) add.push_back(reverseOn);
    if (pen.fg != now.fg) add.push_back(fgString(pen.fg));
    if (pen.bg != now.bg) add.push_back(bgString(pen.bg));
    auto length = [this](const std::vector<std::string_view>& seqs) {
      std::string scratch;
      std::size_t saveEnd = sgrEnd_, saveParams = sgrParams_;
      sgrEnd_ = std::string::npos;
      for (std::string_view s : seqs) appendSgr(scratch, s);
      sgrEnd_ = saveEnd;
      sgrParams_ = saveParams;
      return scratch.size();
    };
    if (length(add) <= length(fromReset)) {
      best = std::move(add);
      viaReset = false;
    }
  }
  if (viaReset) {
    resetAttributes(st, out);
    best.erase(best.begin());
  }
  for (std::string_view s : best) appendSgr(out, s);
  st.pen = pen;
  st.penKnown = true;
}

const std::string& TerminalRenderer::resetFor(const State& st) const {
  return st.lineDrawing == 0 ? plainReset_ : caps_.sgr0;
}

void TerminalRenderer::setLineDrawing(State& st, bool on, std::string& out) {
  out += on ? caps_.smacs : caps_.rmacs;
  st.lineDrawing = on ? 1 : 0;
}

void TerminalRenderer::appendSgr(std::string& out, std::string_view seq) {
  if (seq.empty()) return;
  if (sgrEnd_ == out.size() && plainSgr(seq)) {
    std::string_view params = seq.substr(2, seq.size() - 3);
    out.pop_back();  // the 'm'
    if (out.size() == sgrParams_) out += '0';
    out += ';';
    if (params.empty()) {
      out += '0';
    } else {
      out += params;
    }
    out += 'm';
    sgrEnd_ = out.size();
    return;
  }
  out += seq;
  std::size_t esc = seq.rfind('\033');
  if (esc != std::string_view::npos && plainSgr(seq.substr(esc))) {
    sgrEnd_ = out.size();
    sgrParams_ = out.size() - (seq.size() - esc) + 2;
  } else {
    sgrEnd_ = std::string::npos;
  }
}

const std::string& TerminalRenderer::fgString(int colour) {
  if (!caps_.setaf.empty())
    return cached(setaf_, static_cast<std::size_t>(colour), caps_.setaf, colour);
  // setf counts in the PC order.
  return cached(setaf_, static_cast<std::size_t>(colour), caps_.setf, ansiColour(colour));
}

const std::string& TerminalRenderer::bgString(int colour) {
  if (!caps_.setab.empty())
    return cached(setab_, static_cast<std::size_t>(colour), caps_.setab, colour);
  return cached(setab_, static_cast<std::size_t>(colour), caps_.setb, ansiColour(colour));
}

const std::string& TerminalRenderer::cached(std::vector<std::string>& cache, std::size_t index,
                                            const std::string& cap, int p1, int p2) {
  std::string& s = cache[index];
  if (s.empty()) s = expandCap(cap, p1, p2);
  return s;
}
