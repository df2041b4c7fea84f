#include "setup/lines/waking_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace setup {

namespace {

// The owner of each signal number while its handler is installed, for the handler to note it in.
WakingSignals* gOwner[NSIG] = {};

}  // namespace

WakingSignals::WakingSignals(std::initializer_list<int> signals, bool keepIgnored)
    : keepIgnored_(keepIgnored) {
  sigemptyset(&set_);
  for (int sig : signals) {
    if (count_ == kMaxSignals) break;
    signals_[count_++] = sig;
    sigaddset(&set_, sig);
  }
}

void WakingSignals::onSignal(int sig) {
  const int saved = errno;
  if (WakingSignals* owner = gOwner[sig]; owner != nullptr) {
    if (owner->first_ == 0) owner->first_ = sig;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(owner->wakeWrite_, &byte, 1);  // full: one is there
  }
  errno = saved;
}

void WakingSignals::uninstall() {
  for (int i = 0; i < count_; ++i) {
    if (installed_[i]) ::sigaction(signals_[i], &before_[i], nullptr);
    installed_[i] = false;
    if (gOwner[signals_[i]] == this) gOwner[signals_[i]] = nullptr;
  }
}

bool WakingSignals::start(std::string& whyNot) {
  if (started_) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    whyNot = std::string("cannot make a pipe for the signals: ") + std::strerror(errno);
    return false;
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  first_ = 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = set_;
  // Not restarted: a write that waits on a full pipe, or a read that stopped the process in the
  // background (SIGTTIN), ends with EINTR, so that the wait sees the signal.
  action.sa_flags = 0;
  for (int i = 0; i < count_; ++i) {
    if (::sigaction(signals_[i], nullptr, &before_[i]) != 0) continue;
    if (keepIgnored_ && before_[i].sa_handler == SIG_IGN) continue;
    gOwner[signals_[i]] = this;
    if (::sigaction(signals_[i], &action, nullptr) != 0) {
      whyNot = std::string("cannot catch a signal: ") + std::strerror(errno);
      uninstall();
      ::close(fds[0]);
      ::close(fds[1]);
      wakeRead_ = wakeWrite_ = -1;
      return false;
    }
    installed_[i] = true;
  }
  started_ = true;
  return true;
}

WakingSignals::~WakingSignals() {
  if (!started_) return;
  uninstall();
  ::close(wakeWrite_);
  ::close(wakeRead_);
}

bool WakingSignals::take() {
  if (wakeRead_ < 0) return false;
  bool caught = false;
  char bytes[64];
  while (::read(wakeRead_, bytes, sizeof bytes) > 0) caught = true;
  return caught;
}

WakingSignals::Held::Held(const WakingSignals& signals) {
  ::sigprocmask(SIG_BLOCK, &signals.set_, &before_);
}

WakingSignals::Held::~Held() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace setup
