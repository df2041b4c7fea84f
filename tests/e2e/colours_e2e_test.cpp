// The form's colours as terminals of each kind receive them: every cell of the screen in its PC
// colours set explicitly, so a terminal's own (perhaps light) default colours never show
// through; monochrome where the terminal has no colours or the user asks for none (NO_COLOR).

#include <gtest/gtest.h>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

// How one cell is drawn: a palette index, or -1 for the terminal's default colour.
struct Look {
  int fg, bg;
  bool bold, reverse;
  bool operator==(const Look&) const = default;
};

void PrintTo(const Look& l, std::ostream* os) {
  *os << "fg " << l.fg << " bg " << l.bg << (l.bold ? " bold" : "")
      << (l.reverse ? " reverse" : "");
}

Look lookOf(const TermCell& c) {
  auto index = [](const TermColour& t) {
    return t.kind == TermColour::Kind::kIndexed ? t.index
           : t.kind == TermColour::Kind::kRgb   ? -2
                                                : -1;
  };
  return {index(c.fg), index(c.bg), c.bold, c.reverse};
}

struct ColourCase {
  const char* name;
  std::string term;
  std::vector<std::string> env;
  Look normal, brown, white, band, blank;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

const Look kDefaultLook{-1, -1, false, false};

const ColourCase kCases[] = {
    // 8 colours: bright white is bold on white.
    {"xterm_8",
     "xterm",
     {},
     {7, 0, false, false},
     {3, 0, false, false},
     {7, 0, true, false},
     {0, 7, false, false},
     {-1, 0, false, false}},
    {"xterm_256",
     "xterm-256color",
     {},
     {7, 0, false, false},
     {3, 0, false, false},
     {15, 0, false, false},
     {0, 7, false, false},
     {-1, 0, false, false}},
    {"screen_8",
     "screen",
     {},
     {7, 0, false, false},
     {3, 0, false, false},
     {7, 0, true, false},
     {0, 7, false, false},
     {-1, 0, false, false}},
    // An empty NO_COLOR asks for nothing.
    {"no_color_empty",
     "xterm-256color",
     {"NO_COLOR="},
     {7, 0, false, false},
     {3, 0, false, false},
     {15, 0, false, false},
     {0, 7, false, false},
     {-1, 0, false, false}},
    {"no_color",
     "xterm-256color",
     {"NO_COLOR=1"},
     kDefaultLook,
     kDefaultLook,
     {-1, -1, true, false},
     {-1, -1, false, true},
     kDefaultLook},
    {"no_color_8",
     "xterm",
     {"NO_COLOR=yes"},
     kDefaultLook,
     kDefaultLook,
     {-1, -1, true, false},
     {-1, -1, false, true},
     kDefaultLook},
    {"vt100",
     "vt100",
     {},
     kDefaultLook,
     kDefaultLook,
     {-1, -1, true, false},
     {-1, -1, false, true},
     kDefaultLook},
};

class Colours : public testing::TestWithParam<ColourCase> {};

}  // namespace

TEST_P(Colours, EachCellOfTheScreenIsDrawnInItsPcColours) {
  const ColourCase& p = GetParam();
  SetupRunOptions o = sampleRun();
  o.term = p.term;
  o.env = p.env;
  o.rows = 30;  // larger than the screen: the cells beyond it keep the terminal's colours
  o.cols = 90;
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  const VtermScreen& s = t.screen();
  // A label, the rule after "VORN Network Access", the title, field 1's band being edited.
  EXPECT_EQ(lookOf(s.cell(3, 20)), p.normal) << t.report();
  EXPECT_EQ(lookOf(s.cell(2, 30)), p.brown);
  EXPECT_EQ(lookOf(s.cell(1, 24)), p.white);
  EXPECT_EQ(lookOf(s.cell(3, 60)), p.band);
  EXPECT_EQ(lookOf(s.cell(3, 55)), p.band);
  // Blanks of the screen, including its last column and the footer row.
  for (auto [row, col] :
       {std::pair{12, 5}, std::pair{3, 80}, std::pair{25, 1}, std::pair{25, 80}}) {
    const Look got = lookOf(s.cell(row, col));
    EXPECT_EQ(got.bg, p.blank.bg) << "row " << row << " col " << col;
    EXPECT_EQ(got.reverse, p.blank.reverse) << "row " << row << " col " << col;
  }
  for (auto [row, col] : {std::pair{3, 81}, std::pair{26, 1}, std::pair{30, 90}}) {
    EXPECT_EQ(lookOf(s.cell(row, col)).bg, -1) << "outside the screen: " << row << "," << col;
  }
  // Field moves there and back: the field left in the normal colours, the one entered in the
  // band, whether the terminal was told by naming colours or by reverse video.
  auto at = [](int row) {
    return [row](const VtermScreen& v) { return v.cursorRow() == row && v.cursorCol() == 55; };
  };
  for (auto [from, to] : {std::pair{3, 5}, std::pair{5, 3}}) {
    t.press(to > from ? xterm::kDown : xterm::kUp, at(to), "field move");
    EXPECT_EQ(lookOf(s.cell(from, 55)), p.normal) << "row " << from << "\n" << t.report();
    EXPECT_EQ(lookOf(s.cell(to, 55)), p.band) << "row " << to;
    EXPECT_EQ(lookOf(s.cell(from, 79)).bg, p.blank.bg) << "row " << from;
    EXPECT_EQ(lookOf(s.cell(from, 79)).reverse, p.blank.reverse) << "row " << from;
    EXPECT_EQ(lookOf(s.cell(to, 79)).bg, p.band.bg) << "row " << to;
    EXPECT_EQ(lookOf(s.cell(to, 79)).reverse, p.band.reverse) << "row " << to;
  }
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

INSTANTIATE_TEST_SUITE_P(Terminals, Colours, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ColourCase>& info) {
                           return std::string(info.param.name);
                         });
