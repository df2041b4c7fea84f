#pragma once
// Shows the screen model on a terminal. Each render sends only what changed since the last one,
// with the cheapest cursor motions (cursor_motion.h) and attribute changes (pen.h), into one
// buffer that the caller writes with one write.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal/caps.h"
#include "console/terminal/cursor_motion.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/pen.h"

namespace console {

class TerminalRenderer {
 public:
  // Shown instead of the form while the window cannot hold it. The first line that fits the
  // window is used; narrow windows split the text at its sentence.
  static constexpr std::string_view kSmallWindowNotice =
      "Window too small: 80x24 needed. Esc saves and ends.";

  // Whether a `rows` x `cols` window holds the form: 80 columns and 24 rows at least. With 24
  // rows the bottom rule (screen row 24) is left out and the footer shows on the bottom row.
  static bool fits(int rows, int cols) {
    return rows >= Screen::kRows - 1 && cols >= Screen::kCols;
  }

  TerminalRenderer(TerminalCaps caps, bool utf8);

  // Appends the bytes that make a `rows` x `cols` terminal show `screen`. The first render (and
  // the first after invalidate or a new size) clears the terminal; later ones send only the
  // differences.
  void render(const Screen& screen, int rows, int cols, std::string& out);
  // What the terminal shows is no longer known (start, resize, resume): the next render clears
  // it and paints in full.
  void invalidate();
  // The terminal's cursor may have moved without the renderer (a query was written): the next
  // render places it by an absolute move.
  void forgetCursor() { st_.row = st_.col = 0; }
  // True: a window too small for the form shows as much of the screen as it holds, from the top
  // left, instead of the notice (the program is ending and its last screen is to stay).
  void showClipped(bool clipped) { clipped_ = clipped; }
  // The bytes that give the terminal its usual look back: attributes reset, cursor shown. They
  // move nothing, so the terminal keeps what was last shown with the cursor where it stood.
  std::string restoreSequence() const;

  const TerminalCaps& caps() const { return caps_; }

 private:
  struct Shown {
    std::uint8_t code = 32;
    Pen pen;
    bool known = false;
    bool operator==(const Shown&) const = default;
  };
  struct State {
    std::array<Shown, Screen::kRows * Screen::kCols> cells{};
    bool painted = false;          // false: the content is unknown and the next render clears
    bool notice = false;           // the small-window notice is showing
    int winRows = 0, winCols = 0;  // the window size of what is showing
    int row = 0, col = 0;          // the terminal's cursor; 0 when unknown
    PenState pen;
    int cursorShown = -1;  // 1 visible, 0 hidden, -1 unknown
    // Each row of the model as last painted, and whether the terminal shows it exactly: a clean
    // row whose model is unchanged needs no look at its cells.
    std::array<std::array<Cell, Screen::kCols>, Screen::kRows> model{};
    std::array<bool, Screen::kRows> clean{};
  };

  Shown visual(const Cell& cell) const;
  static bool rowUnchanged(const State& st, const Screen& screen, int row);
  // Where the screen shows in the window: the terminal row of screen row `row` (0: left out), the
  // row its cursor shows on, and the columns shown.
  int terminalRow(int row) const;
  int cursorRow(int row) const;
  int shownRows() const;
  int shownCols() const { return std::min(cols_, static_cast<int>(Screen::kCols)); }
  void paint(const Screen& screen, State& st, std::string& out);
  // Clears the window; with `screen`, its shown cells are left blank in the colours most of its
  // blanks have, where the terminal can fill them at a small cost.
  void clearAll(State& st, std::string& out, const Screen* screen);
  void showNotice(int rows, int cols, std::string& out);
  void emitCell(State& st, int row, int column, const Cell& cell, std::string& out);
  int rewriteCost(const State& st, const Screen& screen, int row, int shownRow, int from, int to,
                  int limit) const;
  void moveTo(State& st, int row, int column, std::string& out);

  TerminalCaps caps_;
  GlyphTable glyphs_;
  CursorMotion motion_;
  PenWriter pen_;
  State st_;
  int rows_ = Screen::kRows, cols_ = Screen::kCols;
  bool clipped_ = false;
};

}  // namespace console
