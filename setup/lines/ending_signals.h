#pragma once
// The signals that end the line mode, SIGINT, SIGTERM and SIGHUP, caught so that the open line is
// ended and the reason told before the process ends by the signal. One that was ignored at the
// start (under nohup, in a background job) stays ignored.

#include <signal.h>

#include <string>

namespace setup {

class EndingSignals {
 public:
  EndingSignals() = default;
  ~EndingSignals();  // the handlers of before back, the wake-up pipe closed
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Installs the handlers. On failure returns false with a one-line reason; nothing installed.
  bool start(std::string& whyNot);

  // Readable once a signal has been caught, for a wait to end on.
  int wakeFd() const { return wakeRead_; }
  // The first signal caught since the start, or 0.
  static int caught();

 private:
  int wakeRead_ = -1;
  bool started_ = false;
};

// While one lives the ending signals wait, caught after it: a save is never cut short.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace setup
