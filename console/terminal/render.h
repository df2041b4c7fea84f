#pragma once
// Shows the screen model on a terminal. Each render sends only what changed since the last one,
// with the cheapest cursor motions (cursor_motion.h) and attribute changes (pen.h), into one
// buffer that the caller writes with one write.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal/caps.h"
#include "console/terminal/cursor_motion.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/pen.h"
#include "console/terminal/window_layout.h"
#include "console/terminal/window_notice.h"

namespace console {

class TerminalRenderer {
 public:
  TerminalRenderer(TerminalCaps caps, bool utf8);

  // Appends the bytes that make the terminal show `screen` in a window of `layout`, as far as
  // the window holds it (window.h decides whether it shows). The first render (and the first
  // after invalidate, a new layout or a notice) clears the terminal; later ones send only the
  // differences.
  void render(const Screen& screen, const WindowLayout& layout, std::string& out);
  // Appends the bytes that make a window of `layout` show `notice` alone, the cursor hidden;
  // nothing when it shows already.
  void renderNotice(const WindowNotice& notice, const WindowLayout& layout, std::string& out);
  // What the terminal shows is no longer known (start, resize, resume): the next render clears
  // it and paints in full.
  void invalidate();
  // The terminal's cursor may have moved without the renderer (a query was written): the next
  // render places it by an absolute move.
  void forgetCursor() { st_.row = st_.col = 0; }
  // The bytes that give the terminal its usual look back: attributes reset, cursor shown. They
  // move nothing, so the terminal keeps what was last shown with the cursor where it stood.
  std::string restoreSequence() const;
  // For the end of the run, after `screen` was rendered last: when it is blank all over in one
  // pair of colours (the end screen after a save), the bytes that clear the terminal in its own
  // colours and put the cursor where the screen has it, so that a light terminal is not left
  // black. Empty for a screen with anything on it to read (the error screen stays as shown).
  std::string blankEndSequence(const Screen& screen) const;

  const TerminalCaps& caps() const { return caps_; }

 private:
  // What a terminal cell shows, packed to compare at once: its code (bits 0..7), the pen it
  // shows in (kPenBits, see penLook) and whether it is known at all.
  using Look = std::uint32_t;
  static constexpr Look kKnown = 1u << 20;
  static constexpr Look kPenBits = 0xFFF00;
  static Look penLook(const Pen& pen) {
    return static_cast<Look>(pen.fg + 1) << 8 | static_cast<Look>(pen.bg + 1) << 13 |
           static_cast<Look>(pen.bold) << 18 | static_cast<Look>(pen.reverse) << 19;
  }
  struct State {
    std::array<Look, Screen::kRows * Screen::kCols> cells{};
    bool painted = false;  // false: the content is unknown and the next render clears
    bool notice = false;   // the small-window notice is showing
    WindowLayout layout;   // the window of what is showing
    int row = 0, col = 0;  // the terminal's cursor; 0 when unknown
    PenState pen;
    int cursorShown = -1;  // 1 visible, 0 hidden, -1 unknown
    // Each row of the model as last painted, and whether the terminal shows it exactly: a clean
    // row whose model is unchanged needs no look at its cells.
    std::array<std::array<Cell, Screen::kCols>, Screen::kRows> model{};
    std::array<bool, Screen::kRows> clean{};
  };

  Look visual(const Cell& cell) const {
    return codes_[cell.code] | looks_[blank_[cell.code]][cell.attr];
  }
  static bool rowUnchanged(const State& st, const Screen& screen, int row);
  // Paints what differs from `st`; false, with the paint unfinished, once `out` is longer than
  // `limit`.
  bool paint(const Screen& screen, State& st, std::string& out,
             std::size_t limit = std::string::npos);
  // Clears the window; with `screen`, its shown cells are left blank in the colours most of its
  // blanks have, where the terminal can fill them at a small cost.
  void clearAll(State& st, std::string& out, const Screen* screen);
  void emitCell(State& st, int row, int column, const Cell& cell, std::string& out);
  int rewriteCost(const State& st, const Screen& screen, int row, int shownRow, int from, int to,
                  int limit) const;
  void moveTo(State& st, int row, int column, std::string& out);

  TerminalCaps caps_;
  GlyphTable glyphs_;
  CursorMotion motion_;
  PenWriter pen_;
  // The pen bits of a pen in force as it looks on a character and on a blank, made again only
  // when the pen changes.
  struct PenLooks {
    Pen pen;
    Look shown = 0, blank = 0;
    bool made = false;
  };
  const PenLooks& looksOf(const Pen& pen) const {
    if (!penLooks_.made || !(penLooks_.pen == pen)) {
      const Pen shown = shownPen(pen);
      penLooks_ = {pen, penLook(shown), penLook(blankPen(shown)), true};
    }
    return penLooks_;
  }
  mutable PenLooks penLooks_;
  // Per code: the code shown (0 shows as a blank) and 1 where it shows only its background.
  std::array<std::uint8_t, 256> codes_{}, blank_{};
  // The pen bits of each attribute byte, known, on a cell with a character ([0]) and a blank.
  std::array<std::array<Look, 256>, 2> looks_{};
  State st_;
};

}  // namespace console
