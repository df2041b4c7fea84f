// Draws a captured terminal screen as an SVG picture: the cells' characters in their colours,
// the cursor where it stood. The capture is what the end-to-end tests write (see
// tests/e2e/vterm_screen.h): "screen ROWS COLS", "cursor ROW COL shown|hidden", then one line per
// cell, "row col U+XXXX #rrggbb #rrggbb flags".
//
//   screen_svg CAPTURE > picture.svg      (or the capture on standard input)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "charset/utf8.h"

namespace {

// Cell size in SVG units. Each coordinate below is a multiple of these two plus a small offset
// within the cell, so an 80 by 24 screen becomes 720 by 432. The offsets for rules, text baseline
// and cursor are tuned to this height and need another look if it changes.
constexpr int kCellW = 9;
constexpr int kCellH = 18;

struct Cell {
  char32_t ch = U' ';
  std::string fg = "#e0e0e0", bg = "#000000";
  bool bold = false;
};

struct Capture {
  int rows = 0, cols = 0;
  int cursorRow = 0, cursorCol = 0;
  bool cursorShown = false;
  std::vector<Cell> cells;  // row-major
  // Rows and columns count from 1, as in the capture: with 80 columns, row 2 column 3 is index 82.
  // There is no bounds check, so callers keep both within the screen.
  Cell& at(int row, int col) { return cells[static_cast<size_t>((row - 1) * cols + col - 1)]; }
};

bool isColour(const std::string& s) {
  return s.size() == 7 && s[0] == '#';
}

// Fills cap line by line and stops at the first bad line with a message in error. Cells that no
// line mentions stay default blanks, and a repeated cell takes its last line.
bool parse(std::istream& in, Capture& cap, std::string& error) {
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream words(line);
    std::string first;
    // Blank lines are skipped but still counted, so the numbers in messages match the file.
    if (!(words >> first)) continue;
    if (first == "screen") {
      words >> cap.rows >> cap.cols;
      if (cap.rows < 1 || cap.cols < 1 || cap.rows > 500 || cap.cols > 500) {
        error = "bad screen size on line " + std::to_string(lineNo);
        return false;
      }
      // Sizing the grid discards cells read earlier, so the screen line has to come before the
      // cell lines; one that comes first is refused below because the grid is still empty.
      cap.cells.assign(static_cast<size_t>(cap.rows * cap.cols), Cell{});
      continue;
    }
    if (first == "cursor") {
      std::string state;
      words >> cap.cursorRow >> cap.cursorCol >> state;
      cap.cursorShown = state == "shown";
      continue;
    }
    // A first word that isn't a number gives 0, which the row check rejects.
    int row = std::atoi(first.c_str()), col = 0;
    std::string code, fg, bg, flags;
    words >> col >> code >> fg >> bg >> flags;
    if (cap.cells.empty() || row < 1 || row > cap.rows || col < 1 || col > cap.cols ||
        code.rfind("U+", 0) != 0 || !isColour(fg) || !isColour(bg)) {
      error = "cannot read line " + std::to_string(lineNo) + ": " + line;
      return false;
    }
    Cell& c = cap.at(row, col);
    c.ch = static_cast<char32_t>(std::stoul(code.substr(2), nullptr, 16));
    c.fg = fg;
    c.bg = bg;
    c.bold = flags.find('b') != std::string::npos;
    // Reverse video is settled here by swapping the colours, so the drawing code never has to know
    // about it.
    if (flags.find('r') != std::string::npos) std::swap(c.fg, c.bg);
  }
  if (cap.cells.empty()) {
    error = "no \"screen\" line";
    return false;
  }
  return true;
}

// A character for SVG text: UTF-8, with XML's own characters escaped.
std::string xmlChar(char32_t c) {
  switch (c) {
    case U'&':
      return "&amp;";
    case U'<':
      return "&lt;";
    case U'>':
      return "&gt;";
    case U'"':
      return "&quot;";
    default:
      break;
  }
  if (c < 0x20 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return "?";
  std::string s;
  charset::appendUtf8(s, c);
  return s;
}

// SVG paints in document order, so each row puts backgrounds first, then rules, then text, and the
// cursor comes last of all. In each pass, end is the last column of the run, inclusive.
void writeSvg(Capture& cap, std::ostream& out) {
  const int w = cap.cols * kCellW, h = cap.rows * kCellH;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h
      << "\" viewBox=\"0 0 " << w << ' ' << h << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n"
      << "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" "
         "xml:space=\"preserve\">\n";
  for (int r = 1; r <= cap.rows; ++r) {
    const int y = (r - 1) * kCellH;
    // Backgrounds: one rectangle per run of equal colour.
    for (int c = 1; c <= cap.cols;) {
      int end = c;
      while (end < cap.cols && cap.at(r, end + 1).bg == cap.at(r, c).bg) ++end;
      // The full-size rectangle above has already painted black.
      if (cap.at(r, c).bg != "#000000") {
        out << "<rect x=\"" << (c - 1) * kCellW << "\" y=\"" << y << "\" width=\""
            << (end - c + 1) * kCellW << "\" height=\"" << kCellH << "\" fill=\"" << cap.at(r, c).bg
            << "\"/>\n";
      }
      c = end + 1;
    }
    // Horizontal rules as lines, so that they join from cell to cell in any font.
    for (int c = 1; c <= cap.cols;) {
      if (cap.at(r, c).ch != U'\u2500') {
        ++c;
        continue;
      }
      int end = c;
      while (end < cap.cols && cap.at(r, end + 1).ch == U'\u2500' &&
             cap.at(r, end + 1).fg == cap.at(r, c).fg) {
        ++end;
      }
      // The bar covers units 8 and 9 of the 18-unit cell, its middle.
      out << "<rect x=\"" << (c - 1) * kCellW << "\" y=\"" << y + kCellH / 2 - 1 << "\" width=\""
          << (end - c + 1) * kCellW << "\" height=\"2\" fill=\"" << cap.at(r, c).fg << "\"/>\n";
      c = end + 1;
    }
    // Text: one element per run of same colour and weight, stretched to its cells.
    for (int c = 1; c <= cap.cols;) {
      const Cell& first = cap.at(r, c);
      if (first.ch == U' ' || first.ch == U'\u2500') {
        ++c;
        continue;
      }
      int end = c;
      while (end < cap.cols) {
        const Cell& next = cap.at(r, end + 1);
        // Spaces of the same colour and weight stay inside the run, so words on a line share one
        // element.
        if (next.ch == U'\u2500' || next.fg != first.fg || next.bold != first.bold) break;
        ++end;
      }
      while (cap.at(r, end).ch == U' ') --end;
      // Trailing blanks are trimmed by now; that loop stops at c at the latest, since the run
      // starts on a non-blank.
      std::string text;
      for (int k = c; k <= end; ++k) text += xmlChar(cap.at(r, k).ch);
      out << "<text x=\"" << (c - 1) * kCellW << "\" y=\"" << y + kCellH - 5 << "\" fill=\""
          << first.fg << "\"" << (first.bold ? " font-weight=\"bold\"" : "") << " textLength=\""
          << (end - c + 1) * kCellW << "\" lengthAdjust=\"spacingAndGlyphs\">" << text
          << "</text>\n";
      c = end + 1;
    }
  }
  // parse doesn't check the cursor's position, so it is checked here before at() uses it.
  if (cap.cursorShown && cap.cursorRow >= 1 && cap.cursorRow <= cap.rows && cap.cursorCol >= 1 &&
      cap.cursorCol <= cap.cols) {
    out << "<rect x=\"" << (cap.cursorCol - 1) * kCellW << "\" y=\"" << cap.cursorRow * kCellH - 3
        << "\" width=\"" << kCellW << "\" height=\"2\" fill=\""
        << cap.at(cap.cursorRow, cap.cursorCol).fg << "\"/>\n";
  }
  out << "</g>\n</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: screen_svg [CAPTURE] > picture.svg\n");
    return 2;
  }
  Capture cap;
  std::string error;
  bool ok = false;
  if (argc == 2) {
    std::ifstream in(argv[1]);
    if (!in) {
      std::fprintf(stderr, "screen_svg: cannot open %s\n", argv[1]);
      return 1;
    }
    ok = parse(in, cap, error);
  } else {
    ok = parse(std::cin, cap, error);
  }
  // Output starts only after the whole capture has parsed, so a bad one leaves no partial picture.
  if (!ok) {
    std::fprintf(stderr, "screen_svg: %s\n", error.c_str());
    return 1;
  }
  writeSvg(cap, std::cout);
  return std::cout.good() ? 0 : 1;
}
