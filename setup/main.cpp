#include <cstdio>
#include <string>

#include "console/terminal_backend.h"
#include "console/text_console.h"
#include "setup/program.h"

int main() {
  TerminalBackend terminal;
  std::string whyNot;
  if (!terminal.open(whyNot)) {
    std::fprintf(stderr, "setup: %s\n", whyNot.c_str());
    return 1;
  }
  terminal.start();
  TextConsole console(terminal);
  runSetup(console);
  console.present();
  terminal.stop();
  return 0;
}
