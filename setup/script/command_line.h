#pragma once
// What the command line asks for, read GNU-style: long options with "=VALUE" or the value in the
// next argument, "-fFILE", "--" ending the options, options and operands in any order. Nothing
// is opened or written here: the whole line is judged before the terminal or any file is touched.
//
// The options are rows of one table (the program's is in main.cpp), as a verb table lists verbs:
// each row's name, what it takes, the function it runs and its line in --help. The reading, the
// checks of what goes together, the dispatch and the help all come from it.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/config/standard_streams.h"

namespace setup {

struct CommandRow;

// One NAME=VALUE of --set: the line it sets and the value as given (UTF-8, not yet mapped).
struct Assignment {
  int line = 0;
  std::string value;
};

struct CommandLine {
  const CommandRow* mode = nullptr;     // the row that runs: the form's when no mode is given
  std::string file = "config";          // as given: findings and errors name it so
  int getLine = 0;                      // a row taking NAME: the line, 1..13
  std::vector<Assignment> assignments;  // a row taking NAME=VALUE...: in order, each line once
  int waitSeconds = 60;                 // --wait: how long a mode waits for the lock
  std::vector<std::string> files;       // a row taking FILE...: the operands, in order
  bool dryRun = false;                  // set by the rows that change how another mode runs
  bool printAfter = false;
  bool rewrite = false;
  bool json = false;
};

// What a row takes after its name.
enum class Takes {
  Nothing,
  Name,     // a line's name as the option's value: --get NAME
  File,     // the file every mode works on: -f FILE
  Pairs,    // the operands, each NAME=VALUE of a field the form shows: --set NAME=VALUE...
  Seconds,  // how long every mode that takes -f waits for the lock: --wait SECONDS
  Files,    // the operands, if any, each a file, instead of -f's one: --check FILE...
};

struct CommandRow {
  std::string_view name{};  // "--check"; the form, which no option names, is ""
  char letter = 0;          // the short spelling, 'h' for -h, or 0
  Takes takes = Takes::Nothing;
  // The mode's function, given the whole line; it returns the exit status. Null for a row that
  // only changes how the mode it `joins` runs.
  int (*run)(const CommandLine&) = nullptr;
  // Given with this mode, the row joins it instead of being a mode of its own, and sets `flag`.
  // A row without `run` needs that mode. Every other two modes exclude each other.
  std::string_view joins{};
  bool CommandLine::*flag = nullptr;
  bool operandsOptional = false;  // joined, the mode it joins may go without its operands
  bool takesFile = true;          // -f goes with this mode
  // The standard streams the mode reads or writes its work on (messages of failure aside): it
  // refuses to run where one of them was closed at the start.
  Streams needs = 0;
  // The part of --help that lists it (rows of one part stay together), and its text there,
  // wrapped to fit 80 columns.
  std::string_view part{};
  std::string_view help{};
};

// Reads `args` (the arguments after the program's name) against `rows`, which hold exactly one
// row named "" (the form's). False with `error` set to the one-line reason (without the
// program's name) for a usage error.
bool parseCommandLine(std::span<const CommandRow> rows, const std::vector<std::string>& args,
                      CommandLine& out, std::string& error);

// --help's text: the usage lines from `rows`, then `about`, then each part of the rows with
// their help (and the field names after the part whose rows take them), then `closing`.
std::string helpText(std::span<const CommandRow> rows, std::string_view about,
                     std::string_view closing);

}  // namespace setup
