#pragma once
// Holding the program's asynchronous signals back while a frame goes out, so that a handler's
// bytes never land inside a sequence. The handlers are told by a flag, not by a blocked mask:
// a frame costs no system call of its own.

#include <signal.h>

namespace console {

// The asynchronous signals the program handles: those that end it, and those it records
// (SIGTSTP stops it, having given the terminal back).
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                                         SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
inline constexpr int kRecordedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// While one lives, a handler that would write to the terminal leaves its signal for later
// (deferTerminalSignal); the last hold to end raises it again.
class TerminalSignalHold {
 public:
  TerminalSignalHold();
  ~TerminalSignalHold();
  TerminalSignalHold(const TerminalSignalHold&) = delete;
  TerminalSignalHold& operator=(const TerminalSignalHold&) = delete;
};

// For the handlers, async-signal-safe: true when `sig` arrived while a hold lives, and is now
// left for the hold's end.
bool deferTerminalSignal(int sig);

}  // namespace console
