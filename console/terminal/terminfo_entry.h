#pragma once
// The compiled terminfo entry the terminal library would open for a terminal type, looked for
// the way it looks: $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part for the system's
// directories), then the system's directories; in each, the entry under its first letter or
// under that letter's hex code.

#include <string>

namespace console {

// False, with the reason in `whyNot`, when the first entry found for `term` is not a regular
// file (on a FIFO the library would wait for ever).
// True when it is one, or when none is found (the library then finds none either).
bool terminfoEntryIsAFile(const char* term, std::string& whyNot);

}  // namespace console
