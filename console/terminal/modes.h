#pragma once
// The terminal's line modes. The program reads the keyboard raw: every byte at once, unechoed,
// with the keys that normally stop or interrupt (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q) arriving
// as ordinary keys.

#include <termios.h>

#include <string>

namespace console {

// `cooked` with raw keyboard input and no output processing; the line's speed, size and parity
// stay as they are.
termios rawModes(const termios& cooked);

// The modes of terminal `fd`. On failure returns false with a one-line reason.
bool readModes(int fd, termios& modes, std::string& whyNot);
// Sets the modes of terminal `fd` once the output written so far has gone out; false when the
// terminal refused them.
bool applyModes(int fd, const termios& modes);

}  // namespace console
