// The program's life on a real terminal: how it starts, what does and does not end it, the
// terminal it leaves behind, and the places it refuses to start.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testkit/scratch_dir.h"
#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

SetupRunOptions withConfig(std::string bytes) {
  SetupRunOptions o;
  o.config = std::move(bytes);
  return o;
}

bool blankRow(const VtermScreen& s, int row) {
  return s.text(row) == std::string(static_cast<size_t>(s.cols()), ' ');
}

}  // namespace

TEST(Lifecycle, StartClearsTheScreenAndShowsTheFormWithTheCursorInFieldOne) {
  SetupTerminal t(sampleRun());
  // What the shell left on the terminal must go.
  for (int r = 1; r <= 25; ++r) t.screen().feed(std::string(80, '#'));
  t.screen().feed("\x1b[H");
  ASSERT_TRUE(t.startOnForm());
  for (int row : {4, 6, 8, 10, 12, 14, 16, 20, 22}) EXPECT_TRUE(blankRow(t.screen(), row)) << row;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(t.screen().ch(row, 80), U' ') << "row " << row;
  }
  EXPECT_FALSE(t.screen().usedAltScreen());
  EXPECT_EQ(t.bells(), 0);
}

TEST(Lifecycle, CtrlCIsAnOrdinaryKeyAndEscSavesAndEndsWithTheTerminalRestored) {
  const std::string config = configBytes(sampleValues());
  SetupTerminal t(withConfig(config));
  ASSERT_TRUE(t.startOnForm());
  EXPECT_NE(t.modesChanged(), "") << "the program runs its terminal in raw mode";
  // Code 3 is typed into the field like any character: its glyph (a heart) in the first cell.
  t.press(
      xterm::kCtrlC,
      [](const VtermScreen& s) { return s.ch(3, 55) == U'\u2665' && s.cursorCol() == 56; },
      "Ctrl-C typed into field 1");
  ASSERT_TRUE(t.pty().running());
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.modesChanged(), "");
  EXPECT_TRUE(t.screen().cursorVisible());
  // Typed but unconfirmed text is not saved: the file comes back as it was.
  EXPECT_EQ(t.file(), config);
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{"config"});
}

// Blank in the terminal's own colours, not the PC's black: a light terminal is left light.
TEST(Lifecycle, AGoodSaveLeavesABlankScreenInTheTerminalsColoursWithTheCursorHome) {
  SetupTerminal t;  // no config file: thirteen empty lines are written
  ASSERT_TRUE(t.startOnForm());
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), configBytes(std::vector<std::string>(13)));
  const VtermScreen& s = t.screen();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_TRUE(s.cursorVisible());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_TRUE(blankRow(s, row)) << t.report();
    for (int col = 1; col <= 80; ++col) {
      const TermCell& cell = s.cell(row, col);
      ASSERT_EQ(cell.bg.kind, TermColour::Kind::kDefault) << "row " << row << " col " << col;
      ASSERT_EQ(cell.fg.kind, TermColour::Kind::kDefault) << "row " << row << " col " << col;
      ASSERT_FALSE(cell.reverse || cell.bold) << "row " << row << " col " << col;
    }
  }
  // What the shell writes next comes in the terminal's colours too.
  t.screen().feed("prompt$ ");
  EXPECT_EQ(s.cell(1, 1).bg.kind, TermColour::Kind::kDefault);
  EXPECT_EQ(s.cell(1, 1).fg.kind, TermColour::Kind::kDefault);
  EXPECT_EQ(t.modesChanged(), "");
}

// Signals from outside end the program without saving, and give the terminal back as it was.
class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, RestoresTheTerminalAndLeavesConfigUntouched) {
  const std::string config = configBytes(sampleValues());
  SetupTerminal t(withConfig(config));
  ASSERT_TRUE(t.startOnForm());
  t.type("9");  // an edit in progress must not reach the file
  ASSERT_TRUE(t.pty().signal(GetParam()));
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  if (GetParam() == SIGSEGV) {
    // A crash is restored from and then dies by its signal, as a crash should.
    EXPECT_EQ(status->signal, SIGSEGV) << status->describe();
  }
  EXPECT_EQ(t.modesChanged(), "");
  EXPECT_TRUE(t.screen().cursorVisible()) << t.report();
  EXPECT_EQ(t.file(), config);
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{"config"});
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(Lifecycle, StopAndContinueGiveTheTerminalBackAndTakeItAgain) {
  const std::string config = configBytes(sampleValues());
  SetupTerminal t(withConfig(config));
  ASSERT_TRUE(t.startOnForm());
  t.type("9");
  ASSERT_TRUE(t.pty().signal(SIGTSTP));
  ASSERT_TRUE(t.waitStopped());
  EXPECT_EQ(t.modesChanged(), "") << "a stopped program leaves the terminal to the shell";
  EXPECT_TRUE(t.screen().cursorVisible());
  // The shell may have drawn over the screen meanwhile: the program paints it all again.
  t.screen().feed("\x1b[0m\x1b[2J");
  ASSERT_TRUE(t.pty().signal(SIGCONT));
  ASSERT_TRUE(t.waitFor(
      [](const VtermScreen& s) {
        return s.text(1, 24, 31) == "VORN Tessaline Set Up Procedure" &&
               s.text(3, 55, 7) == "9551234" && s.cursorRow() == 3 && s.cursorCol() == 56 &&
               s.cursorVisible();
      },
      "the form repainted with the edit in progress"));
  EXPECT_NE(t.modesChanged(), "") << "the program has taken the terminal back";
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.modesChanged(), "");
  auto values = sampleValues();
  values[0] = "9551234";
  EXPECT_EQ(t.file(), configBytes(values));
}

TEST(Lifecycle, ALargerWindowShowsTheFormAtTheTopLeft) {
  SetupRunOptions o = sampleRun();
  o.rows = 40;
  o.cols = 120;
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  EXPECT_EQ(t.screen().text(3, 20, 35), "Primary Telco Number...............");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

// Refusals before the screen is touched: a message on stderr, exit status 1, no file. Without a
// terminal the message names the line mode, which a pipe gets only when asked for.
TEST(Lifecycle, WithoutATerminalItRefusesToStart) {
  PtyOptions o;
  o.argv = {SETUP_BINARY};
  o.env = setupEnvironment({});
  for (bool pipeInput : {false, true}) {
    ScratchDir scratch(0755);
    o.dir = scratch.path();
    PlainRun run = runWithoutTerminal(o, pipeInput, kWaitMs);
    ASSERT_TRUE(run.status) << "stdin from " << (pipeInput ? "a pipe" : "/dev/null");
    EXPECT_EQ(run.status->code, 1) << run.status->describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "setup: standard input and output must be a terminal\n"
              "Try 'setup --lines' to answer one field per line.\n");
    EXPECT_TRUE(listDir(o.dir).empty());
  }
}

namespace {

// The program ended with status 1 and only stderr reached the terminal: `lines` lines of text, no
// control sequence at all, the modes and the directory as they were.
void expectRefusedBeforeTouchingTheScreen(SetupTerminal& t, std::size_t lines = 1) {
  ASSERT_TRUE(t.start());
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 1) << status->describe();
  const std::string& out = t.pty().output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << t.report();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), lines)
      << t.report();
  EXPECT_EQ(out.back(), '\n') << t.report();
  EXPECT_EQ(t.modesChanged(), "");
  EXPECT_TRUE(listDir(t.dir()).empty());
}

}  // namespace

struct Refusal {
  const char* name;
  const char* term;
  bool stdinNull, stdoutNull;
  std::size_t lines;  // of the message
};

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class RefusesToStart : public testing::TestWithParam<Refusal> {};

TEST_P(RefusesToStart, WithAOneLineMessageBeforeTouchingTheScreen) {
  SetupRunOptions o;
  o.term = GetParam().term;
  o.stdinNull = GetParam().stdinNull;
  o.stdoutNull = GetParam().stdoutNull;
  SetupTerminal t(o);
  expectRefusedBeforeTouchingTheScreen(t, GetParam().lines);
}

// A mode whose way off does not fit the list the handlers walk cannot be given back on every
// way out: refused at the start, with the reason, before the screen is touched.
TEST(Lifecycle, ATerminalWhoseModesCannotBeGivenBackIsRefusedWithTheReason) {
  ScratchDir entries;
  ASSERT_FALSE(entries.path().empty());
  std::string keypadOff;
  for (int i = 0; i < 30; ++i) keypadOff += "\\E[?1l";
  {
    std::ofstream source(entries.path() + "/long-keypad.src");
    source << "setup-long-keypad|a terminal whose keypad string is too long,\n"
           << "\trmkx=" << keypadOff << ",\n\tuse=xterm-256color,\n";
  }
  const std::string tic =
      "tic -x -o '" + entries.path() + "' '" + entries.path() + "/long-keypad.src' 2>/dev/null";
  if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "tic cannot compile a terminfo entry";
  SetupRunOptions o;
  o.term = "setup-long-keypad";
  o.env = {"TERMINFO=" + entries.path()};
  SetupTerminal t(o);
  expectRefusedBeforeTouchingTheScreen(t);
  EXPECT_NE(t.pty().output().find("too long"), std::string::npos) << t.report();
}

// An entry the terminal library would open and wait on (a FIFO) is refused before it is opened,
// with the reason; so is one that is a directory.
TEST(Lifecycle, ATerminfoEntryThatIsNoFileIsRefusedWithTheReason) {
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    ScratchDir entries;
    ASSERT_FALSE(entries.path().empty());
    const std::string letter = entries.path() + "/s";
    ASSERT_EQ(mkdir(letter.c_str(), 0755), 0);
    const std::string entry = letter + "/setup-odd-entry";
    ASSERT_EQ(fifo ? mkfifo(entry.c_str(), 0644) : mkdir(entry.c_str(), 0755), 0);
    SetupRunOptions o;
    o.term = "setup-odd-entry";
    o.env = {"TERMINFO=" + entries.path()};
    SetupTerminal t(o);
    expectRefusedBeforeTouchingTheScreen(t);
    EXPECT_NE(t.pty().output().find("is not a regular file"), std::string::npos) << t.report();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, RefusesToStart,
    testing::Values(Refusal{"stdin_not_a_tty", "xterm-256color", true, false, 2},
                    Refusal{"stdout_not_a_tty", "xterm-256color", false, true, 2}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });
