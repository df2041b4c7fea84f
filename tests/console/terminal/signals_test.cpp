#include "console/terminal/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <string>

#include "console/terminal/undo.h"

using namespace console;

namespace {

bool signalFdReadable() {
  pollfd fd{terminalSignalFd(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

// A recorded signal wakes the backend's poll once: taking it leaves nothing readable behind,
// or every later poll would return at once.
TEST(TerminalSignals, ARecordedSignalIsTakenOnceAndLeavesTheWakeUpEmpty) {
  std::string why;
  ASSERT_TRUE(startTerminalSignals(why)) << why;
  ASSERT_GE(terminalSignalFd(), 0);
  EXPECT_FALSE(signalFdReadable());
  TerminalEvents none = takeTerminalEvents();
  EXPECT_FALSE(none.resized || none.resumed);

  raise(SIGWINCH);
  raise(SIGWINCH);  // two resizes before the take are one repaint
  EXPECT_TRUE(signalFdReadable());
  TerminalEvents e = takeTerminalEvents();
  EXPECT_TRUE(e.resized);
  EXPECT_FALSE(e.resumed);
  EXPECT_FALSE(signalFdReadable());
  TerminalEvents again = takeTerminalEvents();
  EXPECT_FALSE(again.resized || again.resumed);

  raise(SIGCONT);
  EXPECT_TRUE(takeTerminalEvents().resumed);
  EXPECT_FALSE(signalFdReadable());
  undoTerminalSteps(UndoWay::kStop);  // the handlers as they were
}

}  // namespace
