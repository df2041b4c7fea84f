#pragma once
// Signals while the program has the terminal. A signal that ends the process (SIGTERM, SIGHUP,
// SIGQUIT, a crash ...) first gives the terminal back from an async-signal-safe handler, then
// ends the process by the same signal. SIGTSTP gives it back and stops; SIGCONT and SIGWINCH are
// only recorded, for the backend to take the terminal back and repaint.

#include <termios.h>

#include <string>

struct TerminalRestore {
  int inFd = 0;
  int outFd = 1;
  termios modes{};    // the line modes to give back
  std::string bytes;  // the look to give back (attributes reset, cursor shown)
};

// Installs the handlers; `restore` is copied for them. Signals ignored at start stay ignored.
void startTerminalSignals(const TerminalRestore& restore);
// Puts the handlers that were there before back.
void stopTerminalSignals();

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
