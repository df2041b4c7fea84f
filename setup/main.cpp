#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/backend.h"
#include "console/terminal/signals.h"
#include "console/text_console.h"
#include "setup/config/outlet.h"
#include "setup/config/standard_streams.h"
#include "setup/form/program.h"
#include "setup/lines/line_mode.h"
#include "setup/lines/lines_asked.h"
#include "setup/script/command_line.h"
#include "setup/script/script_modes.h"

namespace {

// What --help says before the options: the table below gives the usage lines and the rest.
constexpr std::string_view kAbout =
    "Edits the terminal's network-access settings in a full-screen form of eleven\n"
    "fields: the file \"config\" in the current directory, or the FILE of -f. It\n"
    "needs a window of at least 80x23.\n"
    "\n"
    "Keys in the form:\n"
    "  a character            types over the character under the cursor\n"
    "  Left Right Home End    move within the field\n"
    "  Backspace              deletes left of the cursor; Del blanks the field\n"
    "  Enter Down Tab         check the value, store it, go to the next field\n"
    "  Up Shift-Tab           go to the previous field without storing\n"
    "  Esc                    save the file with the stored values and end\n";
constexpr std::string_view kClosing =
    "Status 2: a usage error. More in the manual: man netaccess-setup\n";

int runLines(const setup::CommandLine& line, bool chosenForTerminal);

// A terminal whose entry cannot place the cursor gets the line mode instead.
int runForm(const setup::CommandLine& line) {
  console::TerminalBackend terminal;
  std::string whyNot;
  if (!terminal.open(whyNot)) {
    if (terminal.cannotPlaceCursor()) return runLines(line, true);
    setup::tell(whyNot);
    return 1;
  }
  if (!terminal.start(whyNot)) {
    setup::tell(whyNot);
    return 1;
  }
  console::TextConsole console(terminal);
  std::vector<std::string> notes;
  const setup::RunEnd end = setup::runSetup(console, line.file, line.waitSeconds, &notes);
  if (!terminal.stop(whyNot)) {
    setup::tell(whyNot);
    return 1;
  }
  for (const std::string& note : notes) setup::tell(note);
  if (end == setup::RunEnd::KeyboardGone) {
    console::endByHangUp();  // the terminal went away
    return 1;
  }
  return 0;
}

// A signal that ended the line mode ends the process as it would have, once its reason is told.
int runLines(const setup::CommandLine& line, bool chosenForTerminal) {
  setup::LineModeSettings settings = setup::lineModeSettings(line.file, chosenForTerminal);
  settings.waitSeconds = line.waitSeconds;
  const setup::LineModeEnd end = setup::runLineMode(settings);
  if (end.signal != 0) {
    std::signal(end.signal, SIG_DFL);
    std::raise(end.signal);
  }
  return end.status;
}

// The form wants a terminal that can place the cursor; one that cannot gets the line mode, a
// pipe only on request, so that a script never waits on prompts it did not ask for. SETUP_LINES
// asks for the line mode on every terminal.
int runFormOrLines(const setup::CommandLine& line) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    setup::tell(
        "standard input and output must be a terminal\n"
        "Try 'setup --lines' to answer one field per line.");
    return 1;
  }
  if (setup::linesAsked(std::getenv("SETUP_LINES"))) return runLines(line, false);
  return runForm(line);
}

int runHelp(const setup::CommandLine&);

int runVersion(const setup::CommandLine&) {
  return setup::answer("setup " SETUP_VERSION "\n");
}

using setup::CommandLine;
using setup::Takes;

constexpr std::string_view kScripts = "For scripts, without the form or a terminal";
constexpr std::string_view kLines = "Without the full screen";
constexpr std::string_view kOptions = "Options";

// The command line. A row is an option: its name and short letter, what it takes, the function
// of the mode it chooses (or the mode it joins and the flag it sets there), whether -f goes with
// it, and its part and line in --help. Every two modes exclude each other unless one joins the
// other, so a new mode is one row here and its function.
constexpr setup::CommandRow kCommands[] = {
    {.name = "", .run = runFormOrLines, .needs = setup::kInput | setup::kOutput},
    {.name = "--lines",
     .run = [](const CommandLine& l) { return runLines(l, false); },
     .needs = setup::kInput | setup::kOutput,
     .part = kLines,
     .help = "the form as one prompt per field, each answer a line: for a screen reader, an "
             "editor's shell or a script; chosen by itself on a terminal that cannot place the "
             "cursor, and on every terminal where SETUP_LINES is set"},
    {.name = "--check",
     .takes = Takes::Files,
     .run =
         [](const CommandLine& l) {
           return setup::runCheck(l.files.empty() ? std::vector{l.file} : l.files, l.waitSeconds);
         },
     .needs = setup::kError,
     .part = kScripts,
     .help = "one line on standard error for each value the form would refuse and each change "
             "its save would make to the file; status 0: none, 1: some; FILE... checks each"},
    {.name = "--get",
     .takes = Takes::Name,
     .run = [](const CommandLine& l) { return setup::runGet(l.file, l.getLine, l.waitSeconds); },
     .needs = setup::kOutput,
     .part = kScripts,
     .help = "the value, as the form shows it, in UTF-8"},
    {.name = "--print",
     .takes = Takes::Files,
     .run =
         [](const CommandLine& l) {
           return l.files.empty() ? setup::runPrint(l.file, l.waitSeconds)
                                  : setup::runPrintEach(l.files, l.waitSeconds);
         },
     .joins = "--set",
     .flag = &CommandLine::printAfter,
     .needs = setup::kOutput,
     .part = kScripts,
     .help = "all thirteen values as one JSON object; with --set, after the answer, the "
             "values it leaves; FILE... gives a line for each: path, exists, values, findings"},
    {.name = "--set",
     .takes = Takes::Pairs,
     .run =
         [](const CommandLine& l) {
           return setup::runSet(l.file, l.assignments,
                                {.dryRun = l.dryRun,
                                 .printAfter = l.printAfter,
                                 .rewrite = l.rewrite,
                                 .json = l.json,
                                 .waitSeconds = l.waitSeconds});
         },
     .needs = setup::kOutput,
     .part = kScripts,
     .help = "store values as if typed into the form, all or none; says \"changed\" or "
             "\"unchanged\"; refuses a file whose save would change other bytes, such as "
             "LF line ends"},
    {.name = "--dry-run",
     .letter = 'n',
     .joins = "--set",
     .flag = &CommandLine::dryRun,
     .part = kScripts,
     .help = "with --set: all but the write, and the same answer"},
    {.name = "--rewrite",
     .joins = "--set",
     .flag = &CommandLine::rewrite,
     .operandsOptional = true,
     .part = kScripts,
     .help = "with --set: a file it refuses is written anew from what the form loads, each "
             "loss told (\"rewritten: ...\"); the values may then be none"},
    {.name = "--json",
     .joins = "--set",
     .flag = &CommandLine::json,
     .part = kScripts,
     .help = "with --set: the answer as one line of JSON: path, exists, changed, rewritten, "
             "before, after"},
    {.name = "--file",
     .letter = 'f',
     .takes = Takes::File,
     .part = kOptions,
     .help = "the file instead of config in the current directory, for the form and each mode"},
    {.name = "--wait",
     .takes = Takes::Seconds,
     .part = kOptions,
     .help = "how long a mode waits for another run that holds the lock, 0 for not at all "
             "(default 60); it says so after a second, and ends with status 1 without writing"},
    {.name = "--help",
     .letter = 'h',
     .run = runHelp,
     .takesFile = false,
     .needs = setup::kOutput,
     .part = kOptions,
     .help = "show this text and end"},
    {.name = "--version",
     .run = runVersion,
     .takesFile = false,
     .needs = setup::kOutput,
     .part = kOptions,
     .help = "show the version and end"},
};

int runHelp(const setup::CommandLine&) {
  return setup::answer(setup::helpText(kCommands, kAbout, kClosing));
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a closed standard stream is held by /dev/null, so that nothing opened later
  // takes its place.
  const setup::Streams closed = setup::holdClosedStandardStreams();
  // Decided before the terminal or any file is touched, so a mistyped option never rewrites
  // "config".
  setup::CommandLine line;
  std::string error;
  if (!setup::parseCommandLine(kCommands, {argv + (argc > 0 ? 1 : 0), argv + argc}, line, error)) {
    setup::tell(error + "\nTry 'setup --help' for more information.");
    return 2;
  }
  // A mode ends at once where what it reads or writes its work on was closed.
  if (const setup::Streams missing = closed & line.mode->needs; missing != 0) {
    setup::tell(setup::closedText(missing));
    return 1;
  }
  return line.mode->run(line);
}
