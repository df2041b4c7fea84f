#include "console/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/terminal/signal_hold.h"
#include "console/terminal/undo.h"

namespace console {

namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizedFlag = 0;
volatile sig_atomic_t resumedFlag = 0;
bool installed = false;

constexpr int kCrash[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

struct sigaction previous[NSIG];
bool ours[NSIG];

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

struct sigaction defaultAction() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  return sa;
}

// Delivers `sig` to the process with the disposition `how`; `was` receives the one it replaced.
void raiseAs(int sig, const struct sigaction& how, struct sigaction* was = nullptr) {
  sigaction(sig, &how, was);
  unblock(sig);
  raise(sig);
}

bool isCrash(int sig) {
  for (int s : kCrash) {
    if (s == sig) return true;
  }
  return false;
}

void onEnding(int sig) {
  // A crash cannot wait: it writes even into a frame.
  if (!isCrash(sig) && deferTerminalSignal(sig)) return;
  undoTerminalSteps(UndoWay::kSignal);
  // The disposition from before: the default, or a sanitizer's reporter.
  raiseAs(sig, previous[sig]);
}

void onStop(int sig) {
  if (deferTerminalSignal(sig)) return;
  int savedErrno = errno;
  undoTerminalSteps(UndoWay::kSuspend);
  struct sigaction mine;
  raiseAs(sig, defaultAction(), &mine);  // stops here until SIGCONT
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
  for (int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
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

// Puts the handlers that were there before back.
void stopTerminalSignals() {
  if (!installed) return;
  for (int s = 1; s < NSIG; ++s) {
    if (ours[s]) sigaction(s, &previous[s], nullptr);
    ours[s] = false;
  }
  closeWakePipe();
  installed = false;
}

}  // namespace

bool startTerminalSignals(std::string& whyNot) {
  resizedFlag = 0;
  resumedFlag = 0;
  // Without it a resize or a resume would wait for the next key to be seen.
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
    whyNot = std::string("cannot make a pipe for the terminal's signals: ") + std::strerror(errno);
    return false;
  }
  installed = true;
  if (!addKeptStep(stopTerminalSignals, whyNot)) {
    stopTerminalSignals();
    return false;
  }
  // Installed once their removal is in the list, so that every way out removes them.
  for (int s : kEndingSignals) install(s, onEnding);
  for (int s : kCrash) install(s, onEnding);
  install(SIGTSTP, onStop);
  install(SIGCONT, onRecorded);
  install(SIGWINCH, onRecorded);
  return true;
}

void endByHangUp() {
  raiseAs(SIGHUP, defaultAction());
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

}  // namespace console
