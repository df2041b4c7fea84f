#pragma once
// The program's life from start to end: prepare the console, load, paint the form, run the
// fields, and on Esc save and end.

#include <string>

#include "console/text_console.h"

namespace setup {

// KeyboardGone: the terminal went away before Esc; nothing was saved.
enum class RunEnd { Saved, SaveFailed, KeyboardGone };

// Runs the whole program on `console`, editing the file at `configPath`. Returns how it ended;
// the console is left showing the last screen.
RunEnd runSetup(console::TextConsole& console, const std::string& configPath = "config");

}  // namespace setup
