#pragma once
// Signals while the program has the terminal. A signal that ends the process (SIGTERM, SIGHUP,
// SIGQUIT, a crash ...) first gives the terminal back by its list of undo steps (undo.h), then
// ends the process by the same signal. SIGTSTP gives it back and stops; SIGCONT and SIGWINCH are
// only recorded, for the backend to take the terminal back and repaint.

#include <signal.h>

namespace console {

// Installs the handlers and adds their removal to the undo steps, to be the last step undone.
// Signals ignored at start stay ignored.
void startTerminalSignals();

// Ends the process as the terminal's hang-up ends a program, also where SIGHUP is ignored (under
// nohup), so that the parent sees why. For after the terminal has been given back.
void endByHangUp();

// Readable while a recorded SIGCONT or SIGWINCH waits to be taken; -1 before the start.
int terminalSignalFd();

struct TerminalEvents {
  bool resized = false;  // SIGWINCH: the window may have a new size; repaint in full
  bool resumed = false;  // SIGCONT: the terminal was given up; take it back and repaint
};
// The events recorded since the last call.
TerminalEvents takeTerminalEvents();

// While one lives, the handled asynchronous signals wait, so that a frame goes out whole.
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
