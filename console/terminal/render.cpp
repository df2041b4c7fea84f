#include "console/terminal/render.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace console {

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

GlyphTable glyphsFor(const TerminalCaps& caps, bool utf8) {
  bool lineDrawing = !caps.smacs.empty() && !caps.rmacs.empty();
  return makeGlyphTable(utf8, lineDrawing ? caps.acsc : std::string());
}

bool usesLineDrawing(const GlyphTable& glyphs) {
  return std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.lineDrawing; });
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalCaps caps, bool utf8)
    : caps_(std::move(caps)),
      glyphs_(glyphsFor(caps_, utf8)),
      motion_(caps_),
      pen_(caps_, usesLineDrawing(glyphs_)) {
  for (int i = 0; i < 256; ++i) {
    const auto a = static_cast<std::uint8_t>(i);  // a code and an attribute byte
    codes_[a] = a == 0 ? 32 : a;
    blank_[a] = glyphs_[codes_[a]].blank ? 1 : 0;
    looks_[0][a] = penLook(pen_.pen(a)) | kKnown;
    looks_[1][a] = penLook(pen_.blank(a)) | kKnown;
  }
}

void TerminalRenderer::invalidate() {
  st_.painted = false;
  st_.notice = false;
  st_.row = st_.col = 0;
  st_.pen = PenState{};
  st_.cursorShown = -1;
}

std::string TerminalRenderer::restoreSequence() const {
  return pen_.restoreSequence() + caps_.cnorm;
}

std::string TerminalRenderer::blankEndSequence(const Screen& screen) const {
  const std::uint8_t attr = screen.cell(1, 1).attr;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c) {
      const Cell& cell = screen.cell(r, c);
      if (cell.attr != attr || !glyphs_[cell.code == 0 ? 32 : cell.code].blank) return {};
    }
  }
  if (caps_.clear.empty()) return {};
  std::string out = pen_.restoreSequence() + caps_.op + caps_.clear;
  const WindowLayout& w = st_.layout;
  const int row = w.cursorRow(screen.cursorRow());
  const int column = std::min(screen.cursorShownColumn(), w.shownCols());
  if (row != 1 || column != 1) out += expandCap(caps_.cup, row - 1, column - 1);
  return out;
}

bool TerminalRenderer::rowUnchanged(const State& st, const Screen& screen, int row) {
  const auto& before = st.model[static_cast<std::size_t>(row - 1)];
  return st.clean[static_cast<std::size_t>(row - 1)] &&
         std::memcmp(before.data(), screen.row(row).data(), sizeof before) == 0;
}

void TerminalRenderer::render(const Screen& screen, const WindowLayout& layout, std::string& out) {
  pen_.startOutput();
  out.reserve(out.size() + 4096);  // a full paint of the form, without growing on the way
  if (layout.rows < 1 || layout.cols < 1) return;
  if (!st_.painted || st_.notice || !(st_.layout == layout)) {
    st_.layout = layout;
    clearAll(st_, out, &screen);
    paint(screen, st_, out);
    return;
  }
  int changed = 0;
  for (int r = 1; r <= kRows; ++r) {
    int shown = layout.windowRow(r);
    if (shown == 0 || rowUnchanged(st_, screen, r)) continue;
    const auto cells = screen.row(r);
    const Look* was = &st_.cells[at(shown, 1)];
    for (int c = 0; c < layout.shownCols(); ++c) changed += was[c] != visual(cells[c]);
  }
  if (changed <= kRepaintCheck) {
    paint(screen, st_, out);
    return;
  }
  // Much has changed: a clear and a paint from blank may be shorter. It is made first, and the
  // paint of the changes stops once it is longer.
  State changes = st_;
  std::string b;
  clearAll(st_, b, &screen);
  paint(screen, st_, b);
  std::string a;
  pen_.startOutput();
  if (paint(screen, changes, a, b.size())) {
    st_ = changes;
    out += a;
  } else {
    out += b;
  }
}

void TerminalRenderer::clearAll(State& st, std::string& out, const Screen* screen) {
  const WindowLayout& w = st.layout;
  pen_.resetAll(st.pen, out);
  // The colours most blanks of the shown screen have: filled by the terminal, they need no
  // bytes of their own.
  int fill = -1;
  if (screen != nullptr && caps_.colors > 0 && caps_.bce) {
    std::array<int, 256> count{};
    for (int r = 1; r <= kRows; ++r) {
      if (w.windowRow(r) == 0) continue;
      for (const Cell& cell : screen->row(r).first(static_cast<std::size_t>(w.shownCols()))) {
        count[cell.attr] += blank_[cell.code];
      }
    }
    fill = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
  }
  // A window no larger than what is shown is cleared in the fill colours at once; cells outside
  // the screen keep the terminal's own colours, so a larger one is cleared plainly and the shown
  // rows erased in the fill colours.
  bool whole = w.shownRows() == w.rows && w.shownCols() == w.cols;
  const auto fillAttr = static_cast<std::uint8_t>(fill);
  if (fill >= 0 && whole) pen_.setForErase(st.pen, pen_.pen(fillAttr), out);
  bool cleared = !caps_.clear.empty();
  out += caps_.clear;
  const Look blank = 32 | (cleared ? kKnown : 0) |
                     (fill >= 0 && whole ? looks_[1][fillAttr] & kPenBits : penLook(Pen{}));
  st.cells.fill(blank);
  st.clean.fill(false);
  st.row = cleared ? 1 : 0;
  st.col = cleared ? 1 : 0;
  st.painted = true;
  st.notice = false;
  if (fill < 0 || whole || !cleared || caps_.ech.empty()) return;
  std::string erase = expandCap(caps_.ech, w.shownCols());
  for (int r = 1; r <= w.shownRows(); ++r) {
    moveTo(st, r, 1, out);
    pen_.setForErase(st.pen, pen_.pen(fillAttr), out);
    out += erase;
    for (int c = 1; c <= w.shownCols(); ++c) {
      Look& look = st.cells[at(r, c)];
      look = (look & ~kPenBits) | (looks_[1][fillAttr] & kPenBits);
    }
  }
}

void TerminalRenderer::renderNotice(const WindowNotice& notice, const WindowLayout& layout,
                                    std::string& out) {
  pen_.startOutput();
  if (st_.notice && st_.layout == layout) return;
  st_.layout = layout;
  clearAll(st_, out, nullptr);
  for (int i = 0; i < notice.count; ++i) {
    const NoticeLine& line = notice.lines[static_cast<std::size_t>(i)];
    out += expandCap(caps_.cup, line.row - 1, line.col - 1);
    out += line.text;
  }
  if (st_.cursorShown != 0 && !caps_.civis.empty()) out += caps_.civis;
  st_.cursorShown = 0;
  st_.row = st_.col = 0;
  // What the terminal shows is no screen content: the next full-size render clears first.
  st_.painted = false;
  st_.notice = true;
}

bool TerminalRenderer::paint(const Screen& screen, State& st, std::string& out, std::size_t limit) {
  const WindowLayout& w = st.layout;
  const int last = w.shownCols();
  for (int r = 1; r <= kRows; ++r) {
    int shown = w.windowRow(r);
    if (shown == 0 || rowUnchanged(st, screen, r)) continue;
    const auto cells = screen.row(r);
    std::copy(cells.begin(), cells.end(), st.model[static_cast<std::size_t>(r - 1)].begin());
    const Look* looks = &st.cells[at(shown, 1)];
    bool clean = true;
    for (int c = 1; c <= last; ++c) {
      const Cell& cell = cells[static_cast<std::size_t>(c - 1)];
      if (looks[c - 1] == visual(cell)) continue;
      // Writing the bottom-right cell of a terminal that wraps at once would scroll it.
      if (shown == w.rows && c == w.cols && caps_.autoWrap && !caps_.lateWrap) {
        clean = false;
        continue;
      }
      if (st.row == shown && st.col != 0 && st.col < c) {
        int limit = static_cast<int>(motion_.moveLength(st.row, st.col, shown, c));
        if (rewriteCost(st, screen, r, shown, st.col, c, limit) <= limit) {
          for (int g = st.col; g < c; ++g) {
            emitCell(st, shown, g, cells[static_cast<std::size_t>(g - 1)], out);
          }
        } else {
          motion_.appendMove(st.row, st.col, shown, c, out);
          st.col = c;
        }
      } else {
        moveTo(st, shown, c, out);
      }
      emitCell(st, shown, c, cell, out);
    }
    st.clean[static_cast<std::size_t>(r - 1)] = clean;
    if (out.size() > limit) return false;
  }
  moveTo(st, w.cursorRow(screen.cursorRow()), std::min(screen.cursorShownColumn(), w.shownCols()),
         out);
  int want = screen.cursorVisible() ? 1 : 0;
  if (st.cursorShown != want) {
    const std::string& seq = want ? caps_.cnorm : caps_.civis;
    if (!seq.empty()) {
      out += seq;
      st.cursorShown = want;
    }
  }
  return out.size() <= limit;
}

int TerminalRenderer::rewriteCost(const State& st, const Screen& screen, int row, int shownRow,
                                  int from, int to, int limit) const {
  if (!st.pen.known) return kNoCost;
  const auto cells = screen.row(row);
  const Look pen = looksOf(st.pen.pen).shown;
  const Look blank = looksOf(st.pen.pen).blank;
  int cost = 0;
  for (int c = from; c < to; ++c) {
    const Look v = visual(cells[static_cast<std::size_t>(c - 1)]);
    if (st.cells[at(shownRow, c)] != v) return kNoCost;
    const Glyph& g = glyphs_[v & 0xFF];
    if (g.blank) {
      if (blank != (v & kPenBits)) return kNoCost;
    } else if (pen != (v & kPenBits) || (g.lineDrawing ? 1 : 0) != st.pen.lineDrawing) {
      return kNoCost;
    }
    cost += g.size;
    if (cost > limit) return kNoCost;
  }
  return cost;
}

void TerminalRenderer::emitCell(State& st, int row, int column, const Cell& cell,
                                std::string& out) {
  const Look v = visual(cell);
  const Glyph& g = glyphs_[v & 0xFF];
  if (g.blank) {
    // A blank shows only its background: any pen with that background will do.
    if (!st.pen.known || looksOf(st.pen.pen).blank != (v & kPenBits))
      pen_.set(st.pen, pen_.pen(cell.attr), out);
  } else {
    if (!st.pen.known || looksOf(st.pen.pen).shown != (v & kPenBits))
      pen_.set(st.pen, pen_.pen(cell.attr), out);
    if ((g.lineDrawing ? 1 : 0) != st.pen.lineDrawing)
      pen_.setLineDrawing(st.pen, g.lineDrawing, out);
  }
  if (g.size == 1) {
    out.push_back(g.bytes[0]);
  } else {
    out.append(g.bytes, g.size);
  }
  st.cells[at(row, column)] = v;
  if (column < st.layout.cols) {
    st.col = column + 1;
  } else if (!caps_.autoWrap) {
    st.col = st.layout.cols;
  } else if (caps_.lateWrap) {
    st.col = 0;  // the wrap is pending; only an absolute column is safe
  } else {
    st.row = row + 1;
    st.col = 1;
  }
}

void TerminalRenderer::moveTo(State& st, int row, int column, std::string& out) {
  if (st.row == row && st.col == column) return;
  motion_.appendMove(st.row, st.col, row, column, out);
  st.row = row;
  st.col = column;
}

}  // namespace console
