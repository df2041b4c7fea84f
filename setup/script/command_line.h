#pragma once
// What the command line asks for, read GNU-style: long options with "=VALUE" or the value in the
// next argument, "-fFILE", "--" ending the options, options and operands in any order. Nothing
// is opened or written here: the whole line is judged before the terminal or any file is touched.

#include <string>
#include <vector>

namespace setup {

enum class Mode { Form, Help, Version, Check, Get, Print, Set };

// One NAME=VALUE of --set: the line it sets and the value as given (UTF-8, not yet mapped).
struct Assignment {
  int line = 0;
  std::string value;
};

struct CommandLine {
  Mode mode = Mode::Form;
  std::string file = "config";          // as given: findings and errors name it so
  int getLine = 0;                      // --get: the line, 1..13
  std::vector<Assignment> assignments;  // --set, in the order given, each line at most once
};

// Reads `args` (the arguments after the program's name). False with `error` set to the one-line
// reason (without the program's name) for a usage error.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);

}  // namespace setup
