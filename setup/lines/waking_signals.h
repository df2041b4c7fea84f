#pragma once
// Signals the line mode catches only to note them: the first one caught, and a byte in a pipe that
// a wait (poll) ends on. It uses two sets: SIGINT, SIGTERM and SIGHUP, which end the mode once
// the open line is ended and the reason told; and SIGCONT, after which the open prompt is shown
// again. Each set has one owner, which puts the handlers of before back at its end.

#include <signal.h>

#include <initializer_list>
#include <string>

namespace setup {

class WakingSignals {
 public:
  // `keepIgnored`: a signal ignored at the start (under nohup, in a background job) stays so.
  WakingSignals(std::initializer_list<int> signals, bool keepIgnored);
  ~WakingSignals();  // the handlers of before back, the wake-up pipe closed
  WakingSignals(const WakingSignals&) = delete;
  WakingSignals& operator=(const WakingSignals&) = delete;

  // Installs the handlers. On failure returns false with a one-line reason; nothing installed.
  bool start(std::string& whyNot);

  // Readable while a signal caught waits to be taken; -1 before the start.
  int wakeFd() const { return wakeRead_; }
  // The first signal caught since the start, or 0.
  int first() const { return first_; }
  // Whether a signal was caught since the last take; takes it.
  bool take();

  // While one lives the set's signals wait, caught after it: no call it makes is cut short.
  class Held {
   public:
    explicit Held(const WakingSignals& signals);
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

   private:
    sigset_t before_;
  };

 private:
  static constexpr int kMaxSignals = 4;
  static void onSignal(int sig);
  void uninstall();

  int signals_[kMaxSignals] = {};
  int count_ = 0;
  bool keepIgnored_;
  sigset_t set_;
  struct sigaction before_[kMaxSignals] = {};
  bool installed_[kMaxSignals] = {};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  volatile sig_atomic_t first_ = 0;
  bool started_ = false;
};

}  // namespace setup
