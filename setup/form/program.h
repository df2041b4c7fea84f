#pragma once
// The program's life from start to end: prepare the console, load, paint the form, run the
// fields, and on Esc save and end.

#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_lock.h"

namespace setup {

// KeyboardGone: the terminal went away before Esc; nothing was saved.
enum class RunEnd { Saved, SaveFailed, KeyboardGone };

// Runs the whole program on `console`, editing the file at `configPath`. Returns how it ended;
// the console is left showing the last screen. The save waits at most `waitSeconds` for the
// writers' lock, saying so on the screen's last line after about a second. `notes` receives what
// is to be told once the terminal is given back, each a line without the program's name: why
// the lock could not be had, or that the file changed under the form and was saved as shown.
RunEnd runSetup(console::TextConsole& console, const std::string& configPath = "config",
                int waitSeconds = LockWait::kDefaultSeconds,
                std::vector<std::string>* notes = nullptr);

}  // namespace setup
