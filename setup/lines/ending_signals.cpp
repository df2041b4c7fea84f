#include "setup/lines/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace setup {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t gCaught = 0;
int gWakeWrite = -1;
struct sigaction gBefore[kSignalCount];
bool gInstalled[kSignalCount] = {};

void onSignal(int sig) {
  const int saved = errno;
  if (gCaught == 0) gCaught = sig;
  if (gWakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);  // full: one is there
  }
  errno = saved;
}

sigset_t endingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

void uninstall() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (gInstalled[i]) ::sigaction(kSignals[i], &gBefore[i], nullptr);
    gInstalled[i] = false;
  }
}

}  // namespace

bool EndingSignals::start(std::string& whyNot) {
  if (started_) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    whyNot = std::string("cannot make a pipe for the signals: ") + std::strerror(errno);
    return false;
  }
  wakeRead_ = fds[0];
  gWakeWrite = fds[1];
  gCaught = 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = endingSet();
  action.sa_flags = 0;  // no SA_RESTART: a write that waits on a full pipe ends with EINTR
  for (int i = 0; i < kSignalCount; ++i) {
    if (::sigaction(kSignals[i], nullptr, &gBefore[i]) != 0) continue;
    if (gBefore[i].sa_handler == SIG_IGN) continue;
    if (::sigaction(kSignals[i], &action, nullptr) != 0) {
      whyNot = std::string("cannot catch a signal: ") + std::strerror(errno);
      uninstall();
      ::close(fds[0]);
      ::close(fds[1]);
      wakeRead_ = gWakeWrite = -1;
      return false;
    }
    gInstalled[i] = true;
  }
  started_ = true;
  return true;
}

EndingSignals::~EndingSignals() {
  if (!started_) return;
  uninstall();
  ::close(gWakeWrite);
  ::close(wakeRead_);
  gWakeWrite = -1;
}

int EndingSignals::caught() {
  return gCaught;
}

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t set = endingSet();
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace setup
