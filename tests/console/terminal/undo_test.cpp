#include "console/terminal/undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace console;

namespace {

int keptUndone = 0;
void undoKept() {
  ++keptUndone;
}

// The undo steps writing into a pipe, read back after each walk.
class TerminalUndo : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    keptUndone = 0;
  }
  void TearDown() override {
    undoTerminalSteps(UndoWay::kStop);  // an empty list for the next test
    close(fds_[0]);
    close(fds_[1]);
  }
  int out() const { return fds_[1]; }
  std::string written() {
    std::string s;
    char buf[256];
    for (ssize_t n; (n = read(fds_[0], buf, sizeof buf)) > 0;)
      s.append(buf, static_cast<std::size_t>(n));
    return s;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(TerminalUndo, StepsComeOnAsAddedAndGoOffLastFirst) {
  addKeptStep(undoKept);
  addBytesStep(out(), "keypad on;", "keypad off;");
  addBytesStep(out(), {}, "look back;");
  EXPECT_EQ(written(), "keypad on;");

  // A stop by signal keeps the kept step and the list; a resume turns the rest on again.
  undoTerminalSteps(UndoWay::kSuspend);
  EXPECT_EQ(written(), "look back;keypad off;");
  EXPECT_EQ(keptUndone, 0);
  redoTerminalSteps();
  EXPECT_EQ(written(), "keypad on;");

  undoTerminalSteps(UndoWay::kStop);
  EXPECT_EQ(written(), "look back;keypad off;");
  EXPECT_EQ(keptUndone, 1);
  // Nothing is left to undo or redo.
  undoTerminalSteps(UndoWay::kStop);
  redoTerminalSteps();
  EXPECT_EQ(written(), "");
  EXPECT_EQ(keptUndone, 1);
}

TEST_F(TerminalUndo, AnEndingSignalUndoesEverything) {
  addKeptStep(undoKept);
  addBytesStep(out(), "on;", "off;");
  written();
  undoTerminalSteps(UndoWay::kSignal);
  EXPECT_EQ(written(), "off;");
  EXPECT_EQ(keptUndone, 1);
}

TEST_F(TerminalUndo, AGoneTerminalGetsNoBytesButTheRestIsUndone) {
  addKeptStep(undoKept);
  addBytesStep(out(), "on;", "off;");
  written();
  undoTerminalSteps(UndoWay::kStop, true);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(keptUndone, 1);
}

TEST_F(TerminalUndo, LineModesAreGivenBackOnEveryWayOut) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int line = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(line, 0);
  termios cooked{};
  ASSERT_EQ(tcgetattr(line, &cooked), 0);
  termios raw = cooked;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  auto echoing = [line] {
    termios now{};
    tcgetattr(line, &now);
    return (now.c_lflag & ECHO) != 0;
  };
  ASSERT_TRUE(echoing());
  for (UndoWay way : {UndoWay::kSuspend, UndoWay::kSignal, UndoWay::kStop}) {
    addLineModesStep(line, raw, cooked);
    EXPECT_FALSE(echoing());
    undoTerminalSteps(way);
    EXPECT_TRUE(echoing()) << static_cast<int>(way);
    if (way == UndoWay::kSuspend) {
      redoTerminalSteps();
      EXPECT_FALSE(echoing());
      undoTerminalSteps(UndoWay::kStop);
    }
  }
  close(line);
  close(master);
}

}  // namespace
