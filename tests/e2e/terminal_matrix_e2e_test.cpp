// The program on the terminals it meets in practice: the form readable, the field band visible,
// and every key the program names decoded from the bytes that terminal really sends. Window
// changes while a field is being edited.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/e2e/setup_terminal.h"

namespace {

struct Terminal {
  const char* name;
  const char* term;
  const char* lang;
  bool colour;
  bool knownToTerminfo;  // if not, the keys are what an xterm-like emulator sends
};

const Terminal kTerminals[] = {
    {"xterm_256color", "xterm-256color", "C.UTF-8", true, true},
    {"screen_256color", "screen-256color", "C.UTF-8", true, true},
    {"linux_console", "linux", "C.UTF-8", true, true},
    {"vt100", "vt100", "C.UTF-8", false, true},
    {"xterm_c_locale", "xterm-256color", "C", true, true},
    {"unknown_term", "no-such-terminal-e2e", "C.UTF-8", true, false},
};

void PrintTo(const Terminal& t, std::ostream* os) {
  *os << t.term << " in " << t.lang;
}

struct KeyCap {
  NamedKey key;
  const char* capname;
};

class TerminalMatrix : public testing::TestWithParam<Terminal> {
 protected:
  std::string keyBytes(SetupTerminal& t, NamedKey key, const char* capname) {
    if (!GetParam().knownToTerminfo) return t.screen().keyBytes(key);
    return terminfoString(GetParam().term, capname);
  }
};

}  // namespace

TEST_P(TerminalMatrix, ShowsAReadableFormAndDecodesEveryNamedKey) {
  const Terminal& term = GetParam();
  SetupRunOptions o;
  o.term = term.term;
  o.lang = term.lang;
  const std::string config = configBytes(sampleValues());
  o.config = config;
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitForm());
  ASSERT_TRUE(t.waitQuiet());
  const VtermScreen& s = t.screen();

  // Readable: texts, rules of U+2500 (from the line-drawing set where the locale is not UTF-8),
  // and the field band told apart from the rest.
  EXPECT_EQ(s.text(3, 20, 35), "Primary Telco Number...............") << t.report();
  EXPECT_EQ(s.text(23, 20, 35), "Response File Pathname.............");
  std::string rules;
  for (int i = 0; i < 78; ++i) rules += "\xe2\x94\x80";
  EXPECT_EQ(s.text(24, 2, 78), rules) << t.report();
  EXPECT_EQ(s.text(2, 22, 58), rules.substr(0, 58 * 3));
  EXPECT_EQ(s.text(3, 55, 7), "5551234");
  if (std::string(term.lang) == "C") {
    for (unsigned char c : t.pty().output()) {
      ASSERT_LT(c, 0x80) << "a non-UTF-8 locale gets no UTF-8 bytes";
    }
  }
  for (int c = 55; c <= 79; ++c) {
    if (term.colour) {
      ASSERT_EQ(pcColours(s.cell(3, c)), (PcColours{0, 7})) << "col " << c << "\n" << t.report();
    } else {
      ASSERT_TRUE(s.cell(3, c).reverse) << "col " << c << "\n" << t.report();
    }
  }
  EXPECT_FALSE(s.cell(3, 54).reverse);
  EXPECT_FALSE(s.cell(5, 55).reverse);
  if (!term.colour) {
    EXPECT_TRUE(s.cell(1, 24).bold) << "the bright white title";
  }

  // Every named key, from this terminal's own key strings, checked by its effect in field 1
  // ("5551234") and field 2.
  auto at = [](int row, int col) {
    return [=](const VtermScreen& v) { return v.cursorRow() == row && v.cursorCol() == col; };
  };
  struct Step {
    KeyCap key;
    std::function<bool(const VtermScreen&)> effect;
    const char* what;
  };
  const std::vector<Step> steps = {
      {{NamedKey::kRight, "kcuf1"}, at(3, 56), "Right"},
      {{NamedKey::kLeft, "kcub1"}, at(3, 55), "Left"},
      {{NamedKey::kEnd, "kend"}, at(3, 79), "End"},
      {{NamedKey::kHome, "khome"}, at(3, 55), "Home"},
      {{NamedKey::kDown, "kcud1"}, at(5, 55), "Down"},
      {{NamedKey::kUp, "kcuu1"}, at(3, 55), "Up"},
      {{NamedKey::kTab, nullptr}, at(5, 55), "Tab"},
      {{NamedKey::kShiftTab, "kcbt"}, at(3, 55), "Shift-Tab"},
      {{NamedKey::kEnter, nullptr}, at(5, 55), "Enter"},
      {{NamedKey::kUp, "kcuu1"}, at(3, 55), "Up"},
      {{NamedKey::kRight, "kcuf1"}, at(3, 56), "Right"},
      {{NamedKey::kBackspace, "kbs"},
       [](const VtermScreen& v) { return v.text(3, 55, 7) == "551234 " && v.cursorCol() == 55; },
       "Backspace"},
      {{NamedKey::kDel, "kdch1"},
       [](const VtermScreen& v) {
         return v.text(3, 55, 25) == std::string(25, ' ') && v.cursorCol() == 55;
       },
       "Del"},
  };
  int sent = 0;
  for (const Step& step : steps) {
    std::string bytes;
    if (!step.key.capname) {
      bytes = step.key.key == NamedKey::kTab ? "\t" : "\r";
    } else {
      bytes = keyBytes(t, step.key.key, step.key.capname);
    }
    if (bytes.empty() && step.key.key == NamedKey::kShiftTab) {
      bytes = keyBytes(t, NamedKey::kUp, "kcuu1");  // the same move, for the steps that follow
    }
    if (bytes.empty()) continue;  // this terminal has no such key
    t.press(bytes, step.effect,
            std::string(step.what) + " (" + testing::PrintToString(bytes) + ")");
    ++sent;
  }
  EXPECT_GE(sent, 9);
  EXPECT_EQ(t.bells(), 0) << "no key was taken for an unknown one";
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.modesChanged(), "");
  // Up, Down, Tab, Enter stored the values unchanged; the blanked field 1 was not confirmed.
  EXPECT_EQ(t.file(), config);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMatrix, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<Terminal>& info) {
                           return std::string(info.param.name);
                         });

TEST(Resize, ShrinkingAndGrowingTheWindowKeepsTheEditAndTheStoredValues) {
  SetupRunOptions o;
  o.config = configBytes(sampleValues());
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitForm());
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.type("77");
  t.resize(20, 60);
  ASSERT_TRUE(t.waitFor(
      [](const VtermScreen& s) {
        for (int r = 1; r <= s.rows(); ++r) {
          if (s.text(r).find("80") != std::string::npos) return true;
        }
        return false;
      },
      "the notice in the small window"));
  ASSERT_TRUE(t.waitQuiet());
  // Keys typed while only the notice shows are refused with the bell and change nothing.
  const int bellsBefore = t.screen().bells();
  t.press(
      "9", [&](const VtermScreen& s) { return s.bells() == bellsBefore + 1; }, "a bell");
  t.press(
      xterm::kEnter, [&](const VtermScreen& s) { return s.bells() == bellsBefore + 2; },
      "a bell, and the program still in field 2");
  t.resize(25, 80);
  ASSERT_TRUE(t.waitFor(
      [](const VtermScreen& s) {
        return s.text(5, 55, 8) == "7759876 " && s.text(3, 55, 8) == "5551234 " &&
               s.text(1, 24, 31) == "VORN Tessaline Set Up Procedure" && s.cursorRow() == 5 &&
               s.cursorCol() == 57 && s.cursorVisible();
      },
      "the form again with the edit in field 2"));
  EXPECT_EQ(pcColours(t.screen().cell(5, 60)), (PcColours{0, 7})) << "field 2 still edited";
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 7; }, "field 3");
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  auto values = sampleValues();
  values[1] = "7759876";
  EXPECT_EQ(t.file(), configBytes(values));
}

TEST(Resize, AWindowChangeSignalRepaintsTheWholeScreenEvenAtTheSameSize) {
  SetupRunOptions o;
  o.config = configBytes(sampleValues());
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitForm());
  ASSERT_TRUE(t.waitQuiet());
  t.screen().feed("\x1b[0m\x1b[2J");  // as if something else had drawn over the terminal
  ASSERT_TRUE(t.pty().signal(SIGWINCH));
  ASSERT_TRUE(t.waitFor(
      [](const VtermScreen& s) {
        return s.text(25, 55, 24) == "Quillorant International" && s.text(3, 55, 7) == "5551234" &&
               s.cursorRow() == 3 && s.cursorCol() == 55;
      },
      "the form repainted"));
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}
