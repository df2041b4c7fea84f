#pragma once
// SIGCONT caught while the line mode runs: after a stop (Ctrl-Z, then fg) the open prompt is shown
// again, as a shell shows its own, so that an operator who hears the screen knows where they are.
// The process continues whatever its handler; this only makes the continuation known.

#include <signal.h>

#include <string>

namespace setup {

class ContinueSignal {
 public:
  ContinueSignal() = default;
  ~ContinueSignal();  // the handler of before back, the wake-up pipe closed
  ContinueSignal(const ContinueSignal&) = delete;
  ContinueSignal& operator=(const ContinueSignal&) = delete;

  // Installs the handler. On failure returns false with a one-line reason; nothing installed.
  bool start(std::string& whyNot);

  // Readable while a continuation waits to be taken; -1 before the start.
  int wakeFd() const { return wakeRead_; }
  // Whether the process was continued since the last take; takes it.
  bool take();

 private:
  int wakeRead_ = -1;
  bool started_ = false;
};

// While one lives the handler waits, run after it: no call it makes is cut short (EINTR). Held, the
// signal still continues the process.
class ContinueSignalHeld {
 public:
  ContinueSignalHeld();
  ~ContinueSignalHeld();
  ContinueSignalHeld(const ContinueSignalHeld&) = delete;
  ContinueSignalHeld& operator=(const ContinueSignalHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace setup
