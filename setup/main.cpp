#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "console/terminal/backend.h"
#include "console/terminal/signals.h"
#include "console/text_console.h"
#include "setup/program.h"

namespace {

constexpr const char* kUsageLine = "usage: setup [-h | --help | --version]\n";

constexpr const char* kHelp =
    "usage: setup [-h | --help | --version]\n"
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
    "Options:\n"
    "  -h, --help             show this text and end\n"
    "  --version              show the version and end\n"
    "\n"
    "More in the manual: man setup\n";

// What the arguments ask for; nothing when there are none and the form is to run. Decided
// before the terminal or any file is touched, so a mistyped option never rewrites "config".
std::optional<int> answerArguments(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  const char* text = nullptr;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    text = kHelp;
  } else if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    text = "setup " SETUP_VERSION "\n";
  } else {
    std::fputs(kUsageLine, stderr);
    return 2;
  }
  // A full disk or a closed pipe must not pass for a shown text.
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("setup: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto status = answerArguments(argc, argv)) return *status;
  console::TerminalBackend terminal;
  std::string whyNot;
  if (!terminal.open(whyNot) || !terminal.start(whyNot)) {
    std::fprintf(stderr, "setup: %s\n", whyNot.c_str());
    return 1;
  }
  console::TextConsole console(terminal);
  const setup::RunEnd end = setup::runSetup(console);
  console.present();
  terminal.stop();
  if (end == setup::RunEnd::KeyboardGone) {
    console::endByHangUp();  // the terminal went away
    return 1;
  }
  return 0;
}
