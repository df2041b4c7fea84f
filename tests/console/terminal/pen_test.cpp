#include "console/terminal/pen.h"

#include <gtest/gtest.h>

#include <string>

using namespace console;

namespace {

TEST(TerminalColours, ThePcPaletteMapsOntoAnsiColours) {
  // PC: black blue green cyan red magenta brown grey; ANSI: black red green yellow blue ...
  const int kAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(ansiColour(pc), kAnsi[pc]) << pc;
    EXPECT_EQ(ansiColour(ansiColour(pc)), pc) << pc;
  }
}

struct PenCase {
  int fg, bg, colors;
  Pen want;
};

TEST(TerminalColours, AttributesBecomePensForEachKindOfTerminal) {
  const PenCase kCases[] = {
      // Every pair is explicit, normal colours too: the terminal's own defaults may be dark on
      // light.
      {7, 0, 256, Pen{7, 0, false, false}},
      {7, 0, 8, Pen{7, 0, false, false}},
      {7, 0, 0, Pen{-1, -1, false, false}},
      // The editing colours.
      {0, 7, 256, Pen{0, 7, false, false}},
      {0, 7, 8, Pen{0, 7, false, false}},
      {0, 7, 0, Pen{-1, -1, false, true}},
      // Bright white: setaf 15 with 16 colours, bold on white below that, bold without colours.
      {15, 0, 16, Pen{15, 0, false, false}},
      {15, 0, 256, Pen{15, 0, false, false}},
      {15, 0, 8, Pen{7, 0, true, false}},
      {15, 0, 0, Pen{-1, -1, true, false}},
      // Brown is ANSI yellow; bright brown (yellow) is 11 or bold 3.
      {6, 0, 256, Pen{3, 0, false, false}},
      {6, 0, 8, Pen{3, 0, false, false}},
      {6, 0, 0, Pen{-1, -1, false, false}},
      {14, 0, 16, Pen{11, 0, false, false}},
      {14, 0, 8, Pen{3, 0, true, false}},
      {1, 4, 256, Pen{4, 1, false, false}},
      // A bright background has no 8-colour form: its dark one.
      {0, 15, 8, Pen{0, 7, false, false}},
      // Black on grey with bright white text on the band still shows as a band without colours.
      {15, 7, 0, Pen{-1, -1, true, true}},
  };
  for (const PenCase& c : kCases) {
    std::uint8_t attr = static_cast<std::uint8_t>(c.bg * 16 + c.fg);
    EXPECT_EQ(penFor(attr, c.colors), c.want) << c.fg << " on " << c.bg << ", " << c.colors;
  }
}

TEST(TerminalColours, ABlankShowsOnlyWhatColoursItsCell) {
  EXPECT_EQ(blankPen(Pen{3, 4, true, false}), (Pen{-1, 4, false, false}));
  // In reverse video the foreground fills the cell.
  EXPECT_EQ(blankPen(Pen{3, 4, true, true}), (Pen{3, -1, true, true}));
}

TEST(TerminalColours, ReverseVideoOverTwoColoursShowsThemSwapped) {
  EXPECT_EQ(shownPen(Pen{7, 0, false, true}), (Pen{0, 7, false, false}));
  EXPECT_EQ(shownPen(Pen{0, 7, false, false}), (Pen{0, 7, false, false}));
  // Without colours reverse video is what it is; with bold terminals differ on which side
  // brightens.
  EXPECT_EQ(shownPen(Pen{-1, -1, false, true}), (Pen{-1, -1, false, true}));
  EXPECT_EQ(shownPen(Pen{7, 0, true, true}), (Pen{7, 0, true, true}));
}

TerminalCaps capsOf(const char* term) {
  TerminalCaps caps;
  std::string why;
  EXPECT_TRUE(loadTerminalCaps(term, caps, why)) << why;
  return caps;
}

// From the normal colours to the editing band and back, each way as the terminal can do it
// shortest; the pen in force afterwards looks as asked.
TEST(TerminalColours, TheBandIsTheNormalColoursReversedWhereTheEntryCanSayIt) {
  const Pen normal{7, 0, false, false}, band{0, 7, false, false};
  struct Case {
    const char* term;
    const char* toBand;
    const char* toNormal;
  };
  const Case cases[] = {
      {"xterm-256color", "\033[7m", "\033[27m"},
      {"linux", "\033[7m", "\033[27m"},
      // Its standout is not reverse video: reverse video stays on, the colours swap under it.
      {"screen-256color", "\033[7m", "\033[30;47m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    PenWriter w(capsOf(c.term), false);
    PenState st;
    std::string out;
    w.set(st, normal, out);
    out.clear();
    w.startOutput();
    w.set(st, band, out);
    EXPECT_EQ(out, c.toBand);
    EXPECT_EQ(shownPen(st.pen), band);
    out.clear();
    w.startOutput();
    w.set(st, normal, out);
    EXPECT_EQ(out, c.toNormal);
    EXPECT_EQ(shownPen(st.pen), normal);
  }
}

TEST(TerminalColours, ErasingColoursAreNamedNotReversed) {
  PenWriter w(capsOf("xterm-256color"), false);
  PenState st;
  std::string out;
  w.set(st, Pen{7, 0, false, false}, out);
  out.clear();
  w.startOutput();
  w.setForErase(st, Pen{0, 7, false, false}, out);
  EXPECT_EQ(out, "\033[30;47m");
  EXPECT_EQ(st.pen, (Pen{0, 7, false, false}));
  // A swapped pen in force is not what an erase needs either.
  PenState swapped;
  w.set(swapped, Pen{7, 0, false, false}, out);
  w.set(swapped, Pen{0, 7, false, false}, out);
  ASSERT_TRUE(swapped.pen.reverse);
  st = swapped;
  out.clear();
  w.startOutput();
  w.setForErase(st, Pen{0, 7, false, false}, out);
  EXPECT_FALSE(st.pen.reverse);
  EXPECT_EQ(st.pen, (Pen{0, 7, false, false}));
}

}  // namespace
