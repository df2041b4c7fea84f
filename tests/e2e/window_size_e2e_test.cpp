// The program in windows of other sizes than the screen's 80x25: 24 rows without the bottom
// rule, 23 without the footer either, the notice in a window too small for the form (Esc still
// saves), and a line that reports no size at all.

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

const std::string kRule = "\xe2\x94\x80";  // U+2500, the form's rule character

SetupRunOptions sized(int rows, int cols) {
  SetupRunOptions o = sampleRun();
  o.rows = rows;
  o.cols = cols;
  return o;
}

std::string rowsOf(const VtermScreen& s) {
  std::string all;
  for (int r = 1; r <= s.rows(); ++r) all += s.text(r) + "\n";
  return all;
}

// Ends the run with Esc; the saved file must hold `values`.
void escSaves(SetupTerminal& t, const std::vector<std::string>& values) {
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), configBytes(values));
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{"config"});
  EXPECT_EQ(t.modesChanged(), "");
  // The end screen, whatever the window: blank in the terminal's own colours, the cursor home.
  const VtermScreen& s = t.screen();
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.cols(); ++c) {
      const TermCell& cell = s.cell(r, c);
      ASSERT_TRUE(cell.ch == U' ' && cell.bg.kind == TermColour::Kind::kDefault &&
                  cell.fg.kind == TermColour::Kind::kDefault)
          << "row " << r << " col " << c << "\n"
          << t.report();
    }
  }
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
}

// Types 9 over field 1's first digit and R.DAT over field 11 (whose band is on row 23), each
// confirmed, and ends back on field 1.
void editFirstAndLastField(SetupTerminal& t) {
  const VtermScreen& s = t.screen();
  t.type("9");
  t.press(
      xterm::kEnter, [](const VtermScreen& v) { return v.cursorRow() == 5; }, "field 2");
  t.press(
      xterm::kUp, [](const VtermScreen& v) { return v.cursorRow() == 3; }, "field 1");
  t.press(
      xterm::kUp, [](const VtermScreen& v) { return v.cursorRow() == 23; }, "field 11");
  EXPECT_EQ(pcColours(s.cell(23, 60)), (PcColours{0, 7})) << "field 11 is edited";
  t.press(xterm::kDel);
  t.type("r.dat");
  t.press(
      xterm::kEnter, [](const VtermScreen& v) { return v.cursorRow() == 3; }, "field 1");
}

}  // namespace

TEST(WindowSize, At80x24TheFormLeavesOutTheBottomRuleAndShowsTheFooterOnTheLastRow) {
  SetupTerminal t(sized(24, 80));
  ASSERT_TRUE(t.startOnForm());
  const VtermScreen& s = t.screen();
  EXPECT_EQ(s.text(1, 24, 31), "VORN Tessaline Set Up Procedure");
  EXPECT_EQ(s.text(2, 2, 20), "VORN Network Access ");
  EXPECT_EQ(s.text(2, 22, 1), kRule);
  EXPECT_EQ(s.text(18, 2, 18), "Set-Up Parameters ");
  EXPECT_EQ(s.text(21, 20, 35), "Inquiry File Pathname..............");
  EXPECT_EQ(s.text(23, 20, 35), "Response File Pathname.............");
  EXPECT_EQ(s.text(23, 55, 20), "C:\\VORN\\RESPONSE.DAT");
  EXPECT_EQ(s.text(24, 2, 10), "[Esc] Menu") << t.report();
  EXPECT_EQ(s.text(24, 55, 24), "Quillorant International");
  EXPECT_EQ(s.text(24).find(kRule), std::string::npos) << "the bottom rule is left out";

  // An edit, confirmed, and the save, on the last field too (its band is on row 23).
  editFirstAndLastField(t);
  auto values = sampleValues();
  values[0] = "9551234";
  values[10] = "R.DAT";
  escSaves(t, values);
  // The blank end screen, footer row included.
  EXPECT_EQ(t.screen().text(24), std::string(80, ' ')) << t.report();
  EXPECT_EQ(t.screen().text(3), std::string(80, ' '));
}

// An 80x24 terminal running a multiplexer with a status line: every field, no rule, no footer.
TEST(WindowSize, At80x23TheFormShowsEveryFieldAndLeavesOutTheBottomRuleAndTheFooter) {
  SetupTerminal t(sized(23, 80));
  ASSERT_TRUE(t.startOnForm());
  const VtermScreen& s = t.screen();
  EXPECT_FALSE(showsNotice(s));
  EXPECT_EQ(s.text(1, 24, 31), "VORN Tessaline Set Up Procedure") << t.report();
  EXPECT_EQ(s.text(2, 22, 1), kRule);
  EXPECT_EQ(s.text(3, 20, 35), "Primary Telco Number...............");
  EXPECT_EQ(s.text(18, 2, 18), "Set-Up Parameters ");
  EXPECT_EQ(s.text(23, 20, 35), "Response File Pathname.............");
  EXPECT_EQ(s.text(23, 55, 20), "C:\\VORN\\RESPONSE.DAT");
  const std::string shown = rowsOf(s);
  EXPECT_EQ(shown.find("[Esc] Menu"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Quillorant"), std::string::npos) << shown;

  // An edit, confirmed, on the first field and on the last, whose band is the bottom row.
  editFirstAndLastField(t);
  EXPECT_EQ(s.text(23, 55, 25), "R.DAT" + std::string(20, ' '));
  EXPECT_EQ(t.bells(), 0);
  auto values = sampleValues();
  values[0] = "9551234";
  values[10] = "R.DAT";
  escSaves(t, values);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(t.screen().text(r), std::string(80, ' ')) << r;
  EXPECT_EQ(t.screen().cursorRow(), 1);
  EXPECT_EQ(t.screen().cursorCol(), 1);
}

namespace {

struct SmallWindow {
  int rows, cols;
};

void PrintTo(const SmallWindow& w, std::ostream* os) {
  *os << w.cols << "x" << w.rows;
}

class TooSmall : public testing::TestWithParam<SmallWindow> {};

}  // namespace

// The stored values are saved, the text typed into the field being visited is not, as on the form.
TEST_P(TooSmall, TheNoticeRefusesKeysWithTheBellAndEscSaves) {
  SetupTerminal t(sized(25, 80));
  ASSERT_TRUE(t.startOnForm());
  t.type("9");
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.type("11");  // typed, not confirmed
  t.resize(GetParam().rows, GetParam().cols);
  ASSERT_TRUE(t.waitNotice());
  ASSERT_TRUE(t.waitQuiet());
  const std::string shown = rowsOf(t.screen());
  EXPECT_NE(shown.find("Esc saves and ends."), std::string::npos) << shown;
  for (std::string_view key : {std::string_view("5"), xterm::kEnter, xterm::kDel}) {
    const int bells = t.bells();
    t.press(key);
    EXPECT_EQ(t.bells(), bells + 1) << "refused with one bell: " << testing::PrintToString(key);
    EXPECT_EQ(rowsOf(t.screen()), shown);
    ASSERT_TRUE(t.pty().running());
  }
  auto values = sampleValues();
  values[0] = "9551234";
  escSaves(t, values);
  EXPECT_FALSE(showsNotice(t.screen())) << "the end screen replaces the notice\n" << t.report();
  for (int r = 1; r <= GetParam().rows; ++r) {
    EXPECT_EQ(t.screen().text(r), std::string(static_cast<std::size_t>(GetParam().cols), ' '))
        << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, TooSmall,
                         testing::Values(SmallWindow{25, 79}, SmallWindow{22, 80},
                                         SmallWindow{10, 30}),
                         [](const testing::TestParamInfo<SmallWindow>& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

namespace {

// Started in a window too small for the form: the notice, centred; then, once the window is
// large enough (when it grows), the form; Esc saves either way.
struct StartedSmall {
  const char* name;
  int rows, cols;
  std::string config;
  bool grows;                      // the window is made 80x25 before Esc
  std::vector<std::string> saved;  // what Esc saves
};

void PrintTo(const StartedSmall& s, std::ostream* os) {
  *os << s.name;
}

class StartedInASmallWindow : public testing::TestWithParam<StartedSmall> {};

}  // namespace

TEST_P(StartedInASmallWindow, ShowsTheNoticeCentredAndEscSaves) {
  const StartedSmall& p = GetParam();
  SetupRunOptions o = sized(p.rows, p.cols);
  o.config = p.config;
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitNotice());
  ASSERT_TRUE(t.waitQuiet());
  // Centred: as many blank columns left of the notice as right of it, give or take one, and
  // its rows in the middle of the window.
  int top = 0, bottom = 0, left = p.cols + 1, right = 0;
  for (int r = 1; r <= p.rows; ++r) {
    for (int c = 1; c <= p.cols; ++c) {
      if (t.screen().ch(r, c) == U' ') continue;
      if (!top) top = r;
      bottom = r;
      left = std::min(left, c);
      right = std::max(right, c);
    }
  }
  EXPECT_LE(std::abs((left - 1) - (p.cols - right)), 1) << t.report();
  EXPECT_LE(std::abs((top - 1) - (p.rows - bottom)), 1) << t.report();
  EXPECT_EQ(t.screen().text(1, 1, 4).find("VORN"), std::string::npos) << "no scribbled form";
  if (p.grows) {
    t.resize(25, 80);
    ASSERT_TRUE(t.waitForm());
  }
  escSaves(t, p.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, StartedInASmallWindow,
    testing::Values(StartedSmall{"60x20_then_80x25", 20, 60, configBytes(sampleValues()), true,
                                 sampleValues()},
                    // One line: the save writes all thirteen.
                    StartedSmall{"79x25",
                                 25,
                                 79,
                                 "5551234\r\n",
                                 false,
                                 {"5551234", "", "", "", "", "", "", "", "", "", "", "", ""}}),
    [](const testing::TestParamInfo<StartedSmall>& info) { return std::string(info.param.name); });

TEST(WindowSize, TheErrorScreenShowsAsFarAsTheWindowHoldsIt) {
  for (auto [rows, cols] :
       {std::pair{24, 80}, std::pair{23, 80}, std::pair{22, 80}, std::pair{25, 79}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    SetupTerminal t(sized(rows, cols));
    std::filesystem::remove(t.dir() + "/config");
    ASSERT_TRUE(std::filesystem::create_directory(t.dir() + "/config"));
    ASSERT_TRUE(t.start());
    if (rows >= 23 && cols >= 80) {
      ASSERT_TRUE(t.waitForm());
    } else {
      ASSERT_TRUE(t.waitNotice());
    }
    t.press(xterm::kEsc);
    auto status = t.waitExit();
    ASSERT_TRUE(status);
    const VtermScreen& s = t.screen();
    EXPECT_EQ(s.text(10, 27, 26), "Cannot Access CONFIG File.") << t.report();
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        ASSERT_EQ(pcColours(s.cell(r, c)).bg, 7) << "row " << r << " col " << c << t.report();
      }
    }
    EXPECT_EQ(s.cursorRow(), 20);
    EXPECT_EQ(s.cursorCol(), 1);
  }
}

namespace {

struct UnknownSize {
  const char* name;
  std::string term;
  std::vector<std::string> env;
  int rows, cols;  // the emulator's; the program must find them without the kernel
  bool form;       // false: the notice
};

void PrintTo(const UnknownSize& u, std::ostream* os) {
  *os << u.name;
}

class NoWindowSize : public testing::TestWithParam<UnknownSize> {};

}  // namespace

// A line that reports 0x0 takes LINES and COLUMNS, then the terminal type's own size, then 80x24.
TEST_P(NoWindowSize, TheSizeComesFromTheEnvironmentThenTheTerminalType) {
  const UnknownSize& p = GetParam();
  SetupRunOptions o = sized(p.rows, p.cols);
  o.term = p.term;
  o.env = p.env;
  o.sizeUnknown = true;
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  if (!p.form) {
    ASSERT_TRUE(t.waitNotice());
    escSaves(t, sampleValues());
    return;
  }
  ASSERT_TRUE(t.waitForm());
  ASSERT_TRUE(t.waitQuiet());
  const VtermScreen& s = t.screen();
  // 25 rows show the bottom rule on row 24; 24 rows the footer there; 23 rows neither.
  if (p.rows == 25) {
    EXPECT_EQ(s.text(24, 2, 1), kRule) << t.report();
  } else if (p.rows == 24) {
    EXPECT_EQ(s.text(24, 2, 10), "[Esc] Menu") << t.report();
  } else {
    EXPECT_EQ(s.text(23, 20, 35), "Response File Pathname.............") << t.report();
  }
  escSaves(t, sampleValues());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NoWindowSize,
    testing::Values(
        UnknownSize{"lines_25", "xterm-256color", {"LINES=25", "COLUMNS=80"}, 25, 80, true},
        UnknownSize{"lines_only", "xterm-256color", {"LINES=25"}, 25, 80, true},
        UnknownSize{"columns_79", "xterm-256color", {"COLUMNS=79"}, 24, 80, false},
        UnknownSize{"lines_20", "xterm-256color", {"LINES=20"}, 24, 80, false},
        UnknownSize{"lines_23", "xterm-256color", {"LINES=23"}, 23, 80, true},
        UnknownSize{"lines_22", "xterm-256color", {"LINES=22"}, 23, 80, false},
        UnknownSize{"junk_lines", "xterm-256color", {"LINES=25x"}, 24, 80, true},
        UnknownSize{"xterm_entry_24", "xterm-256color", {}, 24, 80, true},
        UnknownSize{"cons25_entry_25", "cons25-debian", {}, 25, 80, true},
        UnknownSize{"no_entry", "no-such-terminal-e2e", {}, 24, 80, true}),
    [](const testing::TestParamInfo<UnknownSize>& info) { return std::string(info.param.name); });
