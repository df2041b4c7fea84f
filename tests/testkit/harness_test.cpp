// The harness itself, checked against known byte streams and a known program, so that a failing
// end-to-end test points at the program and not at the harness.

#include <gtest/gtest.h>
#include <signal.h>

#include "testkit/plain_run.h"
#include "testkit/pty_session.h"
#include "testkit/vterm_screen.h"

using namespace testkit;

TEST(VtermScreen, ReadsCharactersColoursAttributesAndCursor) {
  VtermScreen s;
  // Rows and columns count from 1: A lands at row 3, column 55, B at 56, C at 57, and the line
  // glyph, three bytes of UTF-8 but one cell, at 58, which leaves the cursor at 59.
  s.feed("\x1b[2J\x1b[3;55H\x1b[30;47mAB\x1b[0m\x1b[1;7mC\x1b[0m\xe2\x94\x80");
  s.feed("\x1b[?25l");
  EXPECT_EQ(s.ch(3, 55), U'A');
  EXPECT_EQ(s.cell(3, 55).fg.kind, TermColour::Kind::kIndexed);
  EXPECT_EQ(s.cell(3, 55).fg.index, 0);
  EXPECT_EQ(s.cell(3, 56).bg.index, 7);
  EXPECT_TRUE(s.cell(3, 57).bold);
  EXPECT_TRUE(s.cell(3, 57).reverse);
  // The reset before the glyph drops the colours, so its cell is of the default kind and not index
  // 0.
  EXPECT_EQ(s.cell(3, 58).fg.kind, TermColour::Kind::kDefault);
  EXPECT_EQ(s.ch(3, 58), U'\u2500');
  EXPECT_EQ(s.text(3, 55, 4), "ABC\xe2\x94\x80");
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorCol(), 59);
  EXPECT_FALSE(s.cursorVisible());
  // The x goes to column 59, where the cursor was left; the bell is counted and takes no cell.
  s.feed("\x1b[?25h\x07\x1b[38;5;15m\x1b[48;5;6mx");
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.bells(), 1);
  EXPECT_EQ(s.cell(3, 59).fg.index, 15);
  EXPECT_EQ(s.cell(3, 59).bg.index, 6);
  EXPECT_FALSE(s.usedAltScreen());
}

TEST(VtermScreen, DrawsTheLineDrawingSetAsBoxCharacters) {
  VtermScreen s;
  // ESC ( 0 turns q into a horizontal line until ESC ( B brings ASCII back, so the fourth q stays
  // a letter.
  s.feed("\x1b(0qqq\x1b(Bq");
  EXPECT_EQ(s.text(1, 1, 4), "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80q");
}

TEST(PtySession, RunsAProgramOnAWindowOfTheChosenSizeAndRestoresNothingItDidNotChange) {
  PtySession pty;
  std::string err;
  VtermScreen screen;
  ASSERT_TRUE(pty.start(
      {{"/bin/sh", "-c", "stty size; printf 'HOME=%s\\n' \"$HOME\"; exit 3"},
       {"TERM=xterm", "HOME=/nowhere"},
       "/",
       25,
       80},
      [&](std::string_view b) { screen.feed(b); }, &err))
      << err;
  auto status = pty.waitExit(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 3);
  EXPECT_EQ(screen.text(1, 1, 5), "25 80");
  EXPECT_EQ(screen.text(2, 1, 13), "HOME=/nowhere");
  // Read after the exit: the shell changed no mode, so the difference must be empty.
  auto modes = pty.modesNow();
  ASSERT_TRUE(modes);
  EXPECT_EQ(diffModes(pty.modesAtStart(), *modes), "");
}

// Typed ahead, answered later, kept after the program by its shell: the bytes typed ahead are
// the program's to read, the status comes from the shell that stays, and what arrives after the
// end waits unread on the terminal.
TEST(PtySession, TypedAheadLaterSendsAndALingeringShell) {
  for (const char* end : {"exit 3", "kill -TERM $$"}) {
    SCOPED_TRACE(end);
    PtySession pty;
    pty.typeAhead("ab\n");
    pty.lingerAfterExit();
    std::string err;
    const std::string script = std::string("read line; echo \"got $line\"; ") + end;
    ASSERT_TRUE(pty.start({{"/bin/sh", "-c", script}, {}, "/", 25, 80}, nullptr, &err)) << err;
    auto status = pty.waitExit(10000);
    ASSERT_TRUE(status);
    if (std::string_view(end) == "exit 3") {
      EXPECT_EQ(status->code, 3);
    } else {
      EXPECT_EQ(status->signal, SIGTERM);
    }
    EXPECT_NE(pty.output().find("got ab"), std::string::npos) << pty.output();
    pty.sendLater("late", nowMs() + 50);
    ASSERT_TRUE(pty.finishSends(10000));
    EXPECT_EQ(pty.unreadInput(), "late");
  }
}

TEST(PtySession, SeesChangedModesResizesAndSignals) {
  PtySession pty;
  std::string err;
  VtermScreen screen;
  // Raw mode, then report each window change, until SIGTERM.
  const char* script =
      "stty raw -echo; trap 'stty size' WINCH; trap 'exit 9' TERM; echo ready;"
      " while :; do sleep 0.05; done";
  ASSERT_TRUE(pty.start(
      {{"/bin/sh", "-c", script}, {"TERM=xterm"}, "/", 25, 80},
      [&](std::string_view b) { screen.feed(b); }, &err))
      << err;
  // One deadline covers both loops; a loop that times out falls through to the check after it.
  const double deadline = nowMs() + 10000;
  while (pty.output().find("ready") == std::string::npos && nowMs() < deadline) pty.pump(50);
  ASSERT_NE(pty.output().find("ready"), std::string::npos);
  // The script prints ready after setting both traps, so neither the resize nor SIGTERM can come
  // too early.
  ASSERT_TRUE(pty.resize(20, 60));
  while (pty.output().find("20 60") == std::string::npos && nowMs() < deadline) pty.pump(50);
  EXPECT_NE(pty.output().find("20 60"), std::string::npos);
  ASSERT_TRUE(pty.signal(SIGTERM));
  auto status = pty.waitExit(10000);
  ASSERT_TRUE(status);
  // Code 9 comes from the TERM trap. The script never undoes raw mode, which the mode difference
  // below shows.
  EXPECT_EQ(status->code, 9);
  auto modes = pty.modesNow();
  ASSERT_TRUE(modes);
  EXPECT_NE(diffModes(pty.modesAtStart(), *modes), "");
}

TEST(PtySession, RunsWithoutATerminal) {
  PlainRun run = runWithoutTerminal(
      {{"/bin/sh", "-c", "test -t 0 || echo notty >&2; cat; exit 4"}, {}, "/"}, true, 10000);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 4);
  EXPECT_EQ(run.err, "notty\n");
  // cat copies its input, so that was a single ESC byte and then end of file, without which cat
  // would not exit.
  EXPECT_EQ(run.out, "\x1b");
}

TEST(PtySession, StopsAndContinuesTheProgramAsAForegroundJob) {
  PtySession pty;
  std::string err;
  ASSERT_TRUE(pty.start({{"/bin/sh", "-c", "echo ready; while :; do sleep 0.05; done"}, {}, "/"},
                        nullptr, &err))
      << err;
  const double deadline = nowMs() + 10000;
  while (pty.output().find("ready") == std::string::npos && nowMs() < deadline) pty.pump(50);
  ASSERT_TRUE(pty.signal(SIGTSTP));
  while (!pty.stopped() && nowMs() < deadline) pty.pump(20);
  EXPECT_TRUE(pty.stopped());
  ASSERT_TRUE(pty.signal(SIGCONT));
  while (pty.stopped() && nowMs() < deadline) pty.pump(20);
  EXPECT_FALSE(pty.stopped());
  // Sent only once the program runs again, since a stopped process would not act on it until
  // continued. No trap catches it, so the status carries the signal.
  ASSERT_TRUE(pty.signal(SIGSEGV));
  auto status = pty.waitExit(10000);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGSEGV);
}
