#include "console/terminal/signal_hold.h"

namespace console {

TerminalSignalHold::TerminalSignalHold() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
  for (int s : kRecordedSignals) sigaddset(&set, s);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

TerminalSignalHold::~TerminalSignalHold() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace console
