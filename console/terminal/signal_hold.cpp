#include "console/terminal/signal_hold.h"

namespace console {

namespace {

volatile sig_atomic_t holds = 0;
volatile sig_atomic_t deferred[NSIG] = {};

}  // namespace

TerminalSignalHold::TerminalSignalHold() {
  holds = holds + 1;
}

TerminalSignalHold::~TerminalSignalHold() {
  holds = holds - 1;
  if (holds != 0) return;
  // A signal from now on is handled at once; those that came meanwhile are raised again.
  for (int s = 1; s < NSIG; ++s) {
    if (deferred[s] != 0) {
      deferred[s] = 0;
      raise(s);
    }
  }
}

bool deferTerminalSignal(int sig) {
  if (holds == 0 || sig <= 0 || sig >= NSIG) return false;
  deferred[sig] = 1;
  return true;
}

}  // namespace console
