/*
 * Compares what the emulated terminal shows with the screen model, cell by cell, and describes the
 * first difference as text; an empty string means they agree. The terminal's capabilities and the
 * UTF-8 choice first become rules saying how strictly it can be held to the model. In a window too
 * small for the screen only the centred notice is expected; otherwise each cell's character is
 * checked before its colours or attributes, and the cursor comes last.
 */
#include "tests/e2e/screen_match.h"

#include <cstdio>
#include <vector>

#include "console/cp437.h"
#include "console/terminal_colours.h"
#include "console/terminal_render.h"

namespace {

// PC colours as the emulator shows a cell: default colours are the normal ones, bold brightens.
struct PcLook {
  int fg = 7;
  int bg = 0;
};
PcLook lookOf(const TermCell& c) {
  PcLook look;
  // A colour of any other kind keeps the normal value set above.
  if (c.fg.kind == TermColour::Kind::kIndexed) look.fg = ansiColour(c.fg.index);
  // Sets the brightness bit: 7 becomes 15, while 12 already has it and stays 12.
  if (c.bold) look.fg |= 8;
  if (c.bg.kind == TermColour::Kind::kIndexed) look.bg = ansiColour(c.bg.index);
  return look;
}

bool printableAscii(char32_t c) {
  return c >= 32 && c < 127;
}

// Whether `got` shows `code`. Without UTF-8 a code outside ASCII shows as a character of the
// terminal's line-drawing set (the emulator gives its Unicode form) or as a plain ASCII stand-in;
// the rule, the one such code the form uses, must be a line wherever the terminal can draw one.
bool showsCode(char32_t got, std::uint8_t code, const ShowRules& rules) {
  // Code 0 must look like a space, with or without UTF-8.
  if (code == 0) return got == U' ';
  if (rules.utf8) return got == cp437ToUnicode(code);
  if (code < 127 && code >= 32) return got == code;
  if (code == 196) return got == (rules.lineDrawing ? U'\u2500' : U'-');
  // The exact substitute is left open, but control characters, 0-31 and 127-159, are refused.
  return printableAscii(got) || got >= 0xA0;
}

std::string at(int row, int col) {
  return std::to_string(row) + "," + std::to_string(col);
}

std::string cursorMismatch(const VtermScreen& vt, int row, int col, bool visible,
                           const ShowRules& rules) {
  if (vt.cursorRow() != row || vt.cursorCol() != col) {
    return "cursor at " + at(vt.cursorRow(), vt.cursorCol()) + ", model at " + at(row, col);
  }
  if (rules.cursorVisibility && vt.cursorVisible() != visible) {
    return visible ? "cursor hidden, model shows it" : "cursor shown, model hides it";
  }
  return {};
}

std::string noticeMismatch(const VtermScreen& vt, const ShowRules& rules) {
  const int rows = vt.rows(), cols = vt.cols();
  std::string text(cols >= static_cast<int>(TerminalRenderer::kSmallWindowNotice.size())
                       ? TerminalRenderer::kSmallWindowNotice
                       : TerminalRenderer::kShortSmallWindowNotice);
  // Even the short notice can be wider than the window, and then only its first `cols` characters
  // are expected.
  if (static_cast<int>(text.size()) > cols) text.resize(static_cast<std::size_t>(cols));
  const int noticeRow = (rows + 1) / 2;
  // An odd cell left over goes to the right: 20 characters in 81 columns start at column 31, with
  // 30 blanks before and 31 after.
  const int noticeCol = (cols - static_cast<int>(text.size())) / 2 + 1;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const int i = c - noticeCol;
      const char32_t want = r == noticeRow && i >= 0 && i < static_cast<int>(text.size())
                                ? static_cast<char32_t>(text[static_cast<std::size_t>(i)])
                                : U' ';
      if (vt.ch(r, c) != want) return "small-window notice: character at " + at(r, c);
    }
  }
  if (rules.cursorVisibility && vt.cursorVisible()) return "cursor shown with the notice";
  return {};
}

}  // namespace

ShowRules showRulesFor(const TerminalCaps& caps, bool utf8) {
  ShowRules rules;
  rules.utf8 = utf8;
  rules.colours = caps.colors > 0;
  rules.lineDrawing =
      !caps.smacs.empty() && !caps.rmacs.empty() && caps.acsc.find('q') != std::string::npos;
  // A terminal without civis has no way to hide the cursor, so its visibility is not compared.
  rules.cursorVisibility = !caps.civis.empty();
  return rules;
}

bool windowShowsScreen(int rows, int cols) {
  return rows >= Screen::kRows && cols >= Screen::kCols;
}

// The window row showing a model row, or 0 when the window is too short to show the screen.
int windowRowOf(int row, int rows) {
  return rows >= Screen::kRows ? row : 0;
}

std::string firstMismatch(const VtermScreen& vt, const Screen& s, const ShowRules& rules) {
  if (!windowShowsScreen(vt.rows(), vt.cols())) return noticeMismatch(vt, rules);
  // Indexed by window row from 1, so entry 0 goes unused. An entry left at 0 marks a window row
  // below the screen, which must hold only spaces.
  std::vector<int> shownRow(static_cast<std::size_t>(vt.rows()) + 1, 0);
  for (int r = 1; r <= Screen::kRows; ++r) {
    const int w = windowRowOf(r, vt.rows());
    if (w > 0) shownRow[static_cast<std::size_t>(w)] = r;
  }
  for (int w = 1; w <= vt.rows(); ++w) {
    const int r = shownRow[static_cast<std::size_t>(w)];
    for (int c = 1; c <= vt.cols(); ++c) {
      const TermCell got = vt.cell(w, c);
      if (r == 0 || c > Screen::kCols) {
        if (got.ch != U' ') return "character at " + at(w, c) + " outside the screen";
        continue;
      }
      const Cell& want = s.cell(r, c);
      // A blank has no visible foreground, so only its background or reverse video is compared.
      const bool blank = want.code == 0 || want.code == 32;
      // Low four bits are the foreground, the rest the background: 0x70 gives 0 on 7.
      const int fg = want.attr & 15, bg = want.attr >> 4;
      if (!showsCode(got.ch, want.code, rules)) {
        char what[48];
        std::snprintf(what, sizeof what, ": U+%04X for code %d", static_cast<unsigned>(got.ch),
                      want.code);
        return "character at " + at(w, c) + what;
      }
      if (rules.colours) {
        const PcLook look = lookOf(got);
        if (look.bg != bg) return "background at " + at(w, c);
        if (!blank && look.fg != fg) return "foreground at " + at(w, c);
      } else {
        // Without colours, reverse video stands for any background but 0 and bold for foregrounds
        // 8-15, so 0x1F must show as both.
        if (got.reverse != (bg != 0)) return "reverse video at " + at(w, c);
        if (!blank && got.bold != (fg >= 8)) return "bold at " + at(w, c);
      }
    }
  }
  const int cursorRow = windowRowOf(s.cursorRow(), vt.rows());
  return cursorMismatch(vt, cursorRow, s.cursorShownColumn(), s.cursorVisible(), rules);
}
