#pragma once
// Holding the program's asynchronous signals back while a frame goes out, so that a handler's
// bytes never land inside a sequence. The handlers are told by a flag, not by a blocked mask:
// a frame costs no system call of its own.

#include <signal.h>

namespace console {

// The asynchronous signals that end the program; it also records SIGTSTP (which stops it,
// having given the terminal back), SIGCONT and SIGWINCH.
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                                         SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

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
