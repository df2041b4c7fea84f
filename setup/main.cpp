#include <signal.h>

#include <cstdio>
#include <string>

#include "console/terminal_backend.h"
#include "console/text_console.h"
#include "setup/program.h"

namespace {

// The terminal went away: end as its hang-up signal ends a program, also where SIGHUP was
// ignored (under nohup), so the parent sees why.
void endByHangUp() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, nullptr);
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hup, nullptr);
  raise(SIGHUP);
}

}  // namespace

int main() {
  TerminalBackend terminal;
  std::string whyNot;
  if (!terminal.open(whyNot)) {
    std::fprintf(stderr, "setup: %s\n", whyNot.c_str());
    return 1;
  }
  terminal.start();
  TextConsole console(terminal);
  const RunEnd end = runSetup(console);
  console.present();
  terminal.stop();
  if (end == RunEnd::KeyboardGone) {
    endByHangUp();
    return 1;
  }
  return 0;
}
