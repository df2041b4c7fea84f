#pragma once
// The terminal's line modes. The program reads the keyboard raw: every byte at once, unechoed,
// with the keys that normally stop or interrupt (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q) arriving
// as ordinary keys.

#include <termios.h>

#include <string>

#include "console/terminal/caps.h"

// `cooked` with raw keyboard input and no output processing; the line's speed, size and parity
// stay as they are.
termios rawModes(const termios& cooked);

// The modes of terminal `fd`; false when it has none.
bool readModes(int fd, termios& modes);
// Sets the modes of terminal `fd` once the output written so far has gone out.
void applyModes(int fd, const termios& modes);

// The terminal's own keyboard modes the program runs with, keypad transmit and bracketed paste:
// the bytes that turn them on, and those that turn them off again on every way out.
std::string keyboardModesOn(const TerminalCaps& caps);
std::string keyboardModesOff(const TerminalCaps& caps);
