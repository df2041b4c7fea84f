#pragma once
// SETUP_LINES: the line mode asked for once, in a shell's profile, by whoever hears or feels the
// screen, so that a terminal that could show the form still gets the dialogue of lines.

namespace setup {

// `value` is SETUP_LINES' value (null when unset): set, non-empty and not "0".
inline bool linesAsked(const char* value) {
  return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}

}  // namespace setup
