#include "console/terminal/colours.h"

#include <gtest/gtest.h>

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

}  // namespace
