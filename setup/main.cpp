#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/terminal/backend.h"
#include "console/terminal/caps.h"
#include "console/terminal/signals.h"
#include "console/text_console.h"
#include "setup/form/program.h"
#include "setup/lines/line_mode.h"
#include "setup/script/command_line.h"
#include "setup/script/script_modes.h"

namespace {

constexpr const char* kHelp =
    "usage: setup [-f FILE]\n"
    "       setup [-f FILE] --check | --get NAME | --print | --set NAME=VALUE...\n"
    "       setup -h | --help | --version\n"
    "\n"
    "Edits the terminal's network-access settings in the file \"config\" in the\n"
    "current directory, in a full-screen form of eleven fields. Start it in the\n"
    "directory that holds that file; it needs a window of at least 80x23.\n"
    "\n"
    "Keys in the form:\n"
    "  a character            types over the character under the cursor\n"
    "  Left Right Home End    move within the field\n"
    "  Backspace              deletes left of the cursor; Del blanks the field\n"
    "  Enter Down Tab         check the value, store it, go to the next field\n"
    "  Up Shift-Tab           go to the previous field without storing\n"
    "  Esc                    save \"config\" with the stored values and end\n"
    "\n"
    "For scripts, without the form or a terminal:\n"
    "  --check                one line on standard error for each value the form\n"
    "                         would refuse and each change its save would make\n"
    "                         to the file; status 0: none, 1: some\n"
    "  --get NAME             the value, as the form shows it, in UTF-8\n"
    "  --print                all thirteen values as one JSON object\n"
    "  --set NAME=VALUE...    store values as if typed into the form, all or none;\n"
    "                         says \"changed\" or \"unchanged\"\n"
    "  NAME: primary-number secondary-number tertiary-number modem-port\n"
    "        modem-speed audio-monitor call-progress-monitor terminal-id\n"
    "        display-transactions inquiry-path response-path,\n"
    "        and for reading line-12 line-13\n"
    "\n"
    "Options:\n"
    "  -f, --file FILE        the file instead of ./config, for the form and each mode\n"
    "  -h, --help             show this text and end\n"
    "  --version              show the version and end\n"
    "\n"
    "Status 2: a usage error. More in the manual: man setup\n";

// A full disk or a closed pipe must not pass for a shown text.
int show(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("setup: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

int runForm(const std::string& file) {
  console::TerminalBackend terminal;
  std::string whyNot;
  if (!terminal.open(whyNot) || !terminal.start(whyNot)) {
    std::fprintf(stderr, "setup: %s\n", whyNot.c_str());
    return 1;
  }
  console::TextConsole console(terminal);
  const setup::RunEnd end = setup::runSetup(console, file);
  if (!terminal.stop(whyNot)) {
    std::fprintf(stderr, "setup: %s\n", whyNot.c_str());
    return 1;
  }
  if (end == setup::RunEnd::KeyboardGone) {
    console::endByHangUp();  // the terminal went away
    return 1;
  }
  return 0;
}

// A signal that ended the line mode ends the process as it would have, once its reason is told.
int runLines(const std::string& file, bool chosenForTerminal) {
  const setup::LineModeEnd end =
      setup::runLineMode(setup::lineModeSettings(file, chosenForTerminal));
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}

// The form wants a terminal that can place the cursor; one that cannot gets the line mode, a
// pipe only on request, so that a script never waits on prompts it did not ask for.
int runFormOrLines(const std::string& file) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs(
        "setup: standard input and output must be a terminal\n"
        "Try 'setup --lines' to answer one field per line.\n",
        stderr);
    return 1;
  }
  if (!console::entryPlacesCursor(std::getenv("TERM"))) return runLines(file, true);
  return runForm(file);
}

}  // namespace

int main(int argc, char** argv) {
  // Decided before the terminal or any file is touched, so a mistyped option never rewrites
  // "config".
  setup::CommandLine line;
  std::string error;
  if (!setup::parseCommandLine({argv + (argc > 0 ? 1 : 0), argv + argc}, line, error)) {
    std::fprintf(stderr, "setup: %s\nTry 'setup --help' for more information.\n", error.c_str());
    return 2;
  }
  switch (line.mode) {
    case setup::Mode::Help:
      return show(kHelp);
    case setup::Mode::Version:
      return show("setup " SETUP_VERSION "\n");
    case setup::Mode::Check:
      return setup::runCheck(line.file);
    case setup::Mode::Get:
      return setup::runGet(line.file, line.getLine);
    case setup::Mode::Print:
      return setup::runPrint(line.file);
    case setup::Mode::Set:
      return setup::runSet(line.file, line.assignments);
    case setup::Mode::Form:
      break;
  }
  return runFormOrLines(line.file);
}
