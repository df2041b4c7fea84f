#include "console/terminal/undo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

 protected:
  std::string why_;

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(TerminalUndo, StepsComeOnAsAddedAndGoOffLastFirst) {
  ASSERT_TRUE(addKeptStep(undoKept, why_)) << why_;
  ASSERT_TRUE(addBytesStep(out(), "keypad on;", "keypad off;", why_)) << why_;
  ASSERT_TRUE(addBytesStep(out(), {}, "look back;", why_)) << why_;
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
  ASSERT_TRUE(addKeptStep(undoKept, why_)) << why_;
  ASSERT_TRUE(addBytesStep(out(), "on;", "off;", why_)) << why_;
  written();
  undoTerminalSteps(UndoWay::kSignal);
  EXPECT_EQ(written(), "off;");
  EXPECT_EQ(keptUndone, 1);
}

TEST_F(TerminalUndo, AGoneTerminalGetsNoBytesButTheRestIsUndone) {
  ASSERT_TRUE(addKeptStep(undoKept, why_)) << why_;
  ASSERT_TRUE(addBytesStep(out(), "on;", "off;", why_)) << why_;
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
    ASSERT_TRUE(addLineModesStep(line, raw, cooked, why_)) << why_;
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

// The list is made before the start, so its room is fixed: a step beyond it is refused with a
// reason, and its mode is not turned on (it could not be turned off again).
TEST_F(TerminalUndo, AStepTheListHasNoRoomForIsRefusedAndNotTurnedOn) {
  const std::string tooLong(kMaxStepBytes + 1, 'x');
  const std::string longest(kMaxStepBytes, 'y');
  struct Case {
    const char* what;
    std::string on, off;
  };
  for (const Case& c : {Case{"on", tooLong, "off;"}, Case{"off", "on;", tooLong}}) {
    std::string why;
    EXPECT_FALSE(addBytesStep(out(), c.on, c.off, why)) << c.what;
    EXPECT_NE(why.find(std::to_string(kMaxStepBytes)), std::string::npos) << why;
    EXPECT_EQ(written(), "") << c.what;
  }
  ASSERT_TRUE(addBytesStep(out(), longest, longest, why_)) << why_;
  EXPECT_EQ(written(), longest);
  for (std::size_t i = 1; i < kMaxSteps; ++i) {
    ASSERT_TRUE(addBytesStep(out(), "on;", "off;", why_)) << i << ": " << why_;
  }
  written();
  std::string why;
  EXPECT_FALSE(addBytesStep(out(), "ninth on;", "ninth off;", why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(addKeptStep(undoKept, why));
  EXPECT_EQ(written(), "");
  undoTerminalSteps(UndoWay::kStop);
  std::string off;
  for (std::size_t i = 1; i < kMaxSteps; ++i) off += "off;";
  EXPECT_EQ(written(), off + longest) << "the refused steps have no way off to write";
  EXPECT_EQ(keptUndone, 0);
}

// Given back in one write, the program's last output first: a signal or a slow line never shows
// half a way out. Each write is one packet on a sequenced-packet socket.
TEST_F(TerminalUndo, TheStopWritesTheLastOutputAndEveryStepsBytesAtOnce) {
  int sock[2] = {-1, -1};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, sock), 0);
  ASSERT_TRUE(addKeptStep(undoKept, why_)) << why_;
  ASSERT_TRUE(addBytesStep(sock[1], "keypad on;", "keypad off;", why_)) << why_;
  ASSERT_TRUE(addBytesStep(sock[1], {}, "look back;", why_)) << why_;
  auto packets = [&] {
    std::vector<std::string> got;
    char buf[512];
    for (ssize_t n; (n = recv(sock[0], buf, sizeof buf, 0)) > 0;)
      got.emplace_back(buf, static_cast<std::size_t>(n));
    return got;
  };
  EXPECT_EQ(packets(), std::vector<std::string>{"keypad on;"});
  giveTerminalBack(sock[1], "last frame;", false);
  EXPECT_EQ(packets(), std::vector<std::string>{"last frame;look back;keypad off;"});
  EXPECT_EQ(keptUndone, 1);
  // Gone: nothing is written, the rest is still undone.
  ASSERT_TRUE(addBytesStep(sock[1], "on;", "off;", why_)) << why_;
  packets();
  giveTerminalBack(sock[1], "last frame;", true);
  EXPECT_TRUE(packets().empty());
  close(sock[0]);
  close(sock[1]);
}

}  // namespace
