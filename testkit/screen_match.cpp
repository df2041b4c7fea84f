#include "testkit/screen_match.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "testkit/cp437_glyphs.h"

namespace testkit {

using console::Cell;
using console::Screen;
using console::TerminalCaps;

namespace {

bool printableAscii(char32_t c) {
  return c >= 32 && c < 127;
}

// Whether `got` shows `code`. Without UTF-8 a code outside ASCII shows as a character of the
// terminal's line-drawing set (the emulator gives its Unicode form) or as a plain ASCII stand-in;
// the rule, the one such code the form uses, must be a line wherever the terminal can draw one.
bool showsCode(char32_t got, std::uint8_t code, const ShowRules& rules) {
  if (code == 0) return got == U' ';
  if (rules.utf8) return got == kCp437Glyphs[code];
  if (code < 127 && code >= 32) return got == code;
  if (code == 196) return got == (rules.lineDrawing ? U'\u2500' : U'-');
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

// The lines of the notice a `rows` x `cols` window must show: the whole sentence where it fits,
// else split at its sentences, else without its first words, else cut to the window.
std::vector<std::string_view> noticeLines(int rows, int cols) {
  constexpr std::string_view kWhole = "Window too small: 80x23 needed. Esc saves and ends.";
  constexpr std::string_view kShort = "80x23 needed. Esc saves and ends.";
  const std::vector<std::vector<std::string_view>> kChoices = {
      {kWhole},
      {kWhole.substr(0, 31), kWhole.substr(32)},
      {kShort},
      {kShort.substr(0, 13), kShort.substr(14)},
  };
  for (const auto& lines : kChoices) {
    std::size_t widest = 0;
    for (std::string_view l : lines) widest = std::max(widest, l.size());
    if (static_cast<int>(lines.size()) <= rows && static_cast<int>(widest) <= cols) return lines;
  }
  std::vector<std::string_view> cut = rows >= 2 ? kChoices[3] : kChoices[2];
  for (std::string_view& l : cut) l = l.substr(0, static_cast<std::size_t>(cols));
  return cut;
}

std::string noticeMismatch(const VtermScreen& vt, const ShowRules& rules) {
  const int rows = vt.rows(), cols = vt.cols();
  const std::vector<std::string_view> lines = noticeLines(rows, cols);
  const int top = (rows - static_cast<int>(lines.size())) / 2 + 1;
  for (int r = 1; r <= rows; ++r) {
    const int line = r - top;
    std::string_view text;
    if (line >= 0 && line < static_cast<int>(lines.size())) {
      text = lines[static_cast<std::size_t>(line)];
    }
    const int from = (cols - static_cast<int>(text.size())) / 2 + 1;
    for (int c = 1; c <= cols; ++c) {
      const int i = c - from;
      const char32_t want = i >= 0 && i < static_cast<int>(text.size())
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
  rules.cursorVisibility = !caps.civis.empty();
  return rules;
}

bool windowShowsScreen(int rows, int cols, const ShowRules& rules) {
  if (rows < 1 || cols < 1) return false;
  return rules.clipped || (rows >= Screen::kRows - 2 && cols >= Screen::kCols);
}

int windowRowOf(int row, int rows) {
  if (rows == Screen::kRows - 1 && row >= Screen::kRows - 1) {
    return row == Screen::kRows ? rows : 0;
  }
  return row <= rows ? row : 0;
}

int windowCursorRowOf(int row, int rows) {
  return std::min(row, std::min(rows, static_cast<int>(Screen::kRows)));
}

// With colours every cell of the screen has its colours set, none left to the terminal's
// defaults; cells of the window beyond the screen are blanks in the terminal's default colours.
std::string firstMismatch(const VtermScreen& vt, const Screen& s, const ShowRules& rules) {
  if (!windowShowsScreen(vt.rows(), vt.cols(), rules)) return noticeMismatch(vt, rules);
  std::vector<int> shownRow(static_cast<std::size_t>(vt.rows()) + 1, 0);
  for (int r = 1; r <= Screen::kRows; ++r) {
    const int w = windowRowOf(r, vt.rows());
    if (w > 0) shownRow[static_cast<std::size_t>(w)] = r;
  }
  const int rows = vt.rows(), cols = vt.cols();
  for (int w = 1; w <= rows; ++w) {
    const int r = shownRow[static_cast<std::size_t>(w)];
    for (int c = 1; c <= cols; ++c) {
      const TermCell got = vt.cell(w, c);
      if (r == 0 || c > Screen::kCols) {
        if (got.ch != U' ') return "character at " + at(w, c) + " outside the screen";
        if (got.bg.kind != TermColour::Kind::kDefault) {
          return "background at " + at(w, c) + " outside the screen";
        }
        continue;
      }
      const Cell& want = s.row(r)[static_cast<std::size_t>(c - 1)];
      const bool blank = want.code == 0 || want.code == 32;
      const int fg = want.attr & 15, bg = want.attr >> 4;
      if (!showsCode(got.ch, want.code, rules)) {
        char what[48];
        std::snprintf(what, sizeof what, ": U+%04X for code %d", static_cast<unsigned>(got.ch),
                      want.code);
        return "character at " + at(w, c) + what;
      }
      if (rules.colours) {
        if (got.bg.kind != TermColour::Kind::kIndexed) {
          return "background left to the terminal at " + at(w, c);
        }
        if (!blank && got.fg.kind != TermColour::Kind::kIndexed) {
          return "foreground left to the terminal at " + at(w, c);
        }
        // Reverse video left over colours that are set shows them swapped (cell() reads it
        // so); any other is wrong here.
        if (got.reverse) return "reverse video at " + at(w, c);
        const PcColours look = pcColours(got);
        if (look.bg != bg) return "background at " + at(w, c);
        if (!blank && look.fg != fg) return "foreground at " + at(w, c);
      } else {
        if (got.reverse != (bg != 0)) return "reverse video at " + at(w, c);
        if (!blank && got.bold != (fg >= 8)) return "bold at " + at(w, c);
      }
    }
  }
  const int cursorRow = windowCursorRowOf(s.cursorRow(), vt.rows());
  const int cursorCol = std::min(s.cursorShownColumn(), std::min(vt.cols(), +Screen::kCols));
  return cursorMismatch(vt, cursorRow, cursorCol, s.cursorVisible(), rules);
}

}  // namespace testkit
