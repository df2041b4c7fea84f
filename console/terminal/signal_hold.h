#pragma once
// Holding the program's asynchronous signals back while a frame goes out, so that a handler's
// bytes never land inside a sequence.

#include <signal.h>

namespace console {

// The asynchronous signals the program handles: those that end it, and those it records
// (SIGTSTP stops it, having given the terminal back).
inline constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                                         SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
inline constexpr int kRecordedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// While one lives, those signals wait.
class TerminalSignalHold {
 public:
  TerminalSignalHold();
  ~TerminalSignalHold();
  TerminalSignalHold(const TerminalSignalHold&) = delete;
  TerminalSignalHold& operator=(const TerminalSignalHold&) = delete;

 private:
  sigset_t old_;
};

}  // namespace console
