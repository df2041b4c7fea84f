#include "console/terminal/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "console/terminal/signal_hold.h"
#include "console/terminal/undo.h"
#include "console/terminal/write_all.h"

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

// Without its wake-up a resize or a resume would go unseen until the next key: the start fails
// with the reason and leaves every handler as it was.
TEST(TerminalSignals, WithoutAWakeUpTheStartFailsWithTheReasonAndInstallsNothing) {
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGWINCH, nullptr, &before), 0);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // The lowest free descriptor becomes the limit: a pipe cannot be made.
  const int lowest = open("/dev/null", O_RDONLY);
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit tight = limit;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::string why;
  const bool started = startTerminalSignals(why);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_FALSE(started);
  EXPECT_NE(why.find("pipe"), std::string::npos) << why;
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGWINCH, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  EXPECT_EQ(terminalSignalFd(), -1);
  if (started) undoTerminalSteps(UndoWay::kStop);
}

// A signal that ends the process while a frame goes out waits for the frame's end: the terminal
// gets the frame whole, then the way off, and the process ends by that signal.
TEST(TerminalSignals, AnEndingSignalDuringAFrameWaitsForItsEnd) {
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::string why;
    if (!startTerminalSignals(why) || !addBytesStep(fds[1], "on;", "off;", why)) _exit(1);
    {
      TerminalSignalHold hold;
      writeAll(fds[1], "frame ", true);
      raise(SIGTERM);
      writeAll(fds[1], "whole;", true);
    }
    _exit(2);  // not reached: SIGTERM ends it at the hold's end
  }
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(got, "on;frame whole;off;");
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
