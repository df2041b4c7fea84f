#pragma once
// The line mode: the form as one prompt per field on standard output, the answers read line by
// line from standard input, for a screen reader, a braille display, an editor's shell buffer, a
// printing terminal or a script. It needs no console and leaves the terminal's modes as they are
// (canonical: the terminal echoes and edits the line); it writes no escape sequence.

#include <string>

namespace setup {

struct LineModeSettings {
  std::string file = "config";  // as given: the texts name it so
  std::string chosenFor;        // TERM, when chosen because that terminal cannot show the form
  bool echo = false;            // input is no terminal: each answer is written after its prompt
  bool bell = false;            // output is a terminal other than "dumb": a refusal rings
  // Input is a terminal: continued after a stop, the open prompt is shown again.
  bool promptAfterStop = false;
  int waitSeconds = 60;  // .save waits at most this long for the writers' lock (--wait)
};

// The settings for where the program runs: its standard input and output, and TERM.
LineModeSettings lineModeSettings(std::string file, bool chosenForTerminal);

// How the line mode ended: with `status`, or by `signal` (whose status is 128 + signal), which
// main ends the process with.
struct LineModeEnd {
  int status = 0;
  int signal = 0;
};

// Loads the file, asks for the fields until .save or .quit, and saves on .save. Nothing is written
// but by .save.
LineModeEnd runLineMode(const LineModeSettings& settings);

}  // namespace setup
