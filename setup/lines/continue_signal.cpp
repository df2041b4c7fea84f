#include "setup/lines/continue_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace setup {

namespace {

int gWakeWrite = -1;
struct sigaction gBefore;

void onContinue(int) {
  const int saved = errno;
  if (gWakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);  // full: one is there
  }
  errno = saved;
}

}  // namespace

bool ContinueSignal::start(std::string& whyNot) {
  if (started_) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    whyNot = std::string("cannot make a pipe for the signals: ") + std::strerror(errno);
    return false;
  }
  wakeRead_ = fds[0];
  gWakeWrite = fds[1];
  struct sigaction action {};
  action.sa_handler = onContinue;
  sigemptyset(&action.sa_mask);
  // Not restarted: a read that stopped the process in the background (SIGTTIN) ends with EINTR
  // once it is continued, so that the wait sees the continuation. A save holds it back.
  action.sa_flags = 0;
  if (::sigaction(SIGCONT, &action, &gBefore) != 0) {
    whyNot = std::string("cannot catch a signal: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    wakeRead_ = gWakeWrite = -1;
    return false;
  }
  started_ = true;
  return true;
}

ContinueSignal::~ContinueSignal() {
  if (!started_) return;
  ::sigaction(SIGCONT, &gBefore, nullptr);
  ::close(gWakeWrite);
  ::close(wakeRead_);
  gWakeWrite = -1;
}

ContinueSignalHeld::ContinueSignalHeld() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCONT);
  ::sigprocmask(SIG_BLOCK, &set, &before_);
}

ContinueSignalHeld::~ContinueSignalHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

bool ContinueSignal::take() {
  if (wakeRead_ < 0) return false;
  bool continued = false;
  char bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) continued = true;
  return continued;
}

}  // namespace setup
