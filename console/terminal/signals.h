#pragma once
// Signals while the program has the terminal. A signal that ends the process (SIGTERM, SIGHUP,
// SIGQUIT, a crash ...) first gives the terminal back by its list of undo steps (undo.h), then
// ends the process by the same signal. SIGTSTP gives it back and stops; SIGCONT and SIGWINCH are
// only recorded, for the backend to take the terminal back and repaint.

#include <string>

namespace console {

// Installs the handlers and adds their removal to the undo steps, to be the last step undone.
// Signals ignored at start stay ignored. On failure returns false with a one-line reason;
// nothing was installed.
bool startTerminalSignals(std::string& whyNot);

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

}  // namespace console
