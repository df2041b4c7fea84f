// SIGCONT caught while the line mode runs: each continuation taken once, one held back during a
// save taken after it, and the handler of before back at the end.

#include "setup/lines/waking_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <string>

using namespace setup;

namespace {

volatile sig_atomic_t gOwnHandlerRan = 0;
void ownHandler(int) {
  gOwnHandlerRan = 1;
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST(WakingSignals, EachContinuationIsTakenOnceAndTheHandlerOfBeforeComesBack) {
  struct sigaction own {
  }, saved{};
  own.sa_handler = ownHandler;
  sigemptyset(&own.sa_mask);
  ASSERT_EQ(::sigaction(SIGCONT, &own, &saved), 0);
  {
    WakingSignals continued({SIGCONT}, false);
    std::string whyNot;
    ASSERT_TRUE(continued.start(whyNot)) << whyNot;
    EXPECT_FALSE(continued.take());
    ::raise(SIGCONT);
    ::raise(SIGCONT);
    EXPECT_TRUE(readable(continued.wakeFd()));
    EXPECT_TRUE(continued.take());
    EXPECT_FALSE(readable(continued.wakeFd()));
    EXPECT_FALSE(continued.take());
    {
      const WakingSignals::Held held(continued);
      ::raise(SIGCONT);
      EXPECT_FALSE(continued.take()) << "held back";
    }
    EXPECT_TRUE(continued.take()) << "taken once the hold ends";
    EXPECT_EQ(gOwnHandlerRan, 0);
  }
  ::raise(SIGCONT);
  EXPECT_EQ(gOwnHandlerRan, 1);
  ::sigaction(SIGCONT, &saved, nullptr);
}

}  // namespace
