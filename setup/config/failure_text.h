#pragma once
// The words for a lock or a save that failed, after "setup: FILE: ".

#include <string>

#include "setup/config/config_save_steps.h"

namespace setup {

// "cannot be read: ..." (the symlinks could not be followed, or the file opened), "its directory
// cannot be opened: ...", "cannot be locked: ..." or "cannot be saved: ...", with the reason.
std::string failureText(const SaveResult& result);

}  // namespace setup
