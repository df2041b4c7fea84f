#include "console/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Everything a handler touches is prepared before the handlers are installed.
struct HandlerData {
  int inFd = 0;
  int outFd = 1;
  termios modes{};
  char bytes[256] = {};
  std::size_t size = 0;
};
HandlerData handlerData;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t resumedFlag = 0;
bool installed = false;

constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                           SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr int kCrash[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};
constexpr int kRecorded[] = {SIGTSTP, SIGCONT, SIGWINCH};

struct sigaction previous[NSIG];
bool ours[NSIG];

void giveBack() {
  const char* p = handlerData.bytes;
  std::size_t left = handlerData.size;
  while (left > 0) {
    ssize_t n = write(handlerData.outFd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  tcsetattr(handlerData.inFd, TCSANOW, &handlerData.modes);
}

void wake() {
  if (wakePipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(wakePipe[1], &c, 1);
    (void)ignored;
  }
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void onEnding(int sig) {
  giveBack();
  // The disposition from before: the default, or a sanitizer's reporter.
  sigaction(sig, &previous[sig], nullptr);
  unblock(sig);
  raise(sig);
}

void onStop(int sig) {
  int savedErrno = errno;
  giveBack();
  struct sigaction mine;
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &mine);
  unblock(sig);
  raise(sig);  // stops here until SIGCONT
  sigaction(sig, &mine, nullptr);
  resumedFlag = 1;
  wake();
  errno = savedErrno;
}

void onRecorded(int sig) {
  int savedErrno = errno;
  if (sig == SIGWINCH) resizedFlag = 1;
  if (sig == SIGCONT) resumedFlag = 1;
  wake();
  errno = savedErrno;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (old.sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // The handlers that give the terminal back must not interleave.
  for (int s : kEnding) sigaddset(&sa.sa_mask, s);
  sigaddset(&sa.sa_mask, SIGTSTP);
  sa.sa_flags = SA_RESTART;
  if (sigaction(sig, &sa, &previous[sig]) == 0) ours[sig] = true;
}

void closeWakePipe() {
  for (int& fd : wakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

void startTerminalSignals(const TerminalRestore& restore) {
  handlerData.inFd = restore.inFd;
  handlerData.outFd = restore.outFd;
  handlerData.modes = restore.modes;
  handlerData.size = std::min(restore.bytes.size(), sizeof handlerData.bytes);
  std::memcpy(handlerData.bytes, restore.bytes.data(), handlerData.size);
  resizedFlag = 0;
  resumedFlag = 0;
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  for (int s : kEnding) install(s, onEnding);
  for (int s : kCrash) install(s, onEnding);
  install(SIGTSTP, onStop);
  install(SIGCONT, onRecorded);
  install(SIGWINCH, onRecorded);
  installed = true;
}

void stopTerminalSignals() {
  if (!installed) return;
  for (int s = 1; s < NSIG; ++s) {
    if (ours[s]) sigaction(s, &previous[s], nullptr);
    ours[s] = false;
  }
  closeWakePipe();
  installed = false;
}

int terminalSignalFd() {
  return wakePipe[0];
}

TerminalEvents takeTerminalEvents() {
  TerminalEvents e;
  if (resizedFlag) {
    resizedFlag = 0;
    e.resized = true;
  }
  if (resumedFlag) {
    resumedFlag = 0;
    e.resumed = true;
  }
  // A handler sets its flag before it writes to the pipe, so the pipe holds something only
  // after a flag was set. Emptied after the flags are taken, it is never left readable with no
  // event to take (which would wake every poll at once).
  if ((e.resized || e.resumed) && wakePipe[0] >= 0) {
    char buf[64];
    while (read(wakePipe[0], buf, sizeof buf) > 0) {
    }
  }
  return e;
}

TerminalSignalHold::TerminalSignalHold() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEnding) sigaddset(&set, s);
  for (int s : kRecorded) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

TerminalSignalHold::~TerminalSignalHold() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}
