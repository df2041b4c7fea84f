#pragma once
// What this terminal can do, read once from terminfo for $TERM, with built-in ANSI/xterm
// capabilities for a terminal type terminfo does not know.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal/key_sequence.h"

namespace console {

struct TerminalCaps {
  // Plain strings, padding removed; empty when the terminal lacks the capability.
  std::string clear, home, cr, cuu1, cud1, cuf1, cub1;
  std::string civis, cnorm, sgr0, bold, rev, smso, rmso, op;
  std::string smacs, rmacs, enacs, acsc, bel, flash;
  // Parameterised strings, expanded by ParamString (padding removed after expansion).
  std::string cup, cuu, cud, cuf, cub, hpa, vpa, ech, setaf, setab, setf, setb;

  int colors = 0;         // 0 when the terminal shows no colours
  bool autoWrap = false;  // am
  bool lateWrap = false;  // xenl: after the last column the wrap waits for the next byte
  bool bce = false;       // erasing fills with the background colour in force
  // The entry's own window size (lines, cols), not the window's; 0 when it names none.
  int entryLines = 0, entryCols = 0;

  // The byte sequences its keys send, for the key decoder.
  std::vector<KeySequence> keys;

  // Keypad transmit mode on and off (smkx, rmkx): the keypad's Enter and digits send sequences
  // of their own, not LF and the main keys' digits.
  std::string keypadOn, keypadOff;
  // Bracketed paste on and off, and the markers around a paste: the entry's BE, BD, PS and PE;
  // an ANSI terminal whose entry does not name them gets the common forms, which a terminal
  // without the mode ignores.
  std::string pasteOn, pasteOff;
  PasteMarkers pasteMarkers;
  // The terminal's own keyboard modes the program runs with, keypad transmit and bracketed
  // paste: the bytes that turn them on, and those that turn them off again on every way out.
  std::string keyboardModesOn() const { return keypadOn + pasteOn; }
  std::string keyboardModesOff() const { return keypadOff + pasteOff; }

  // The terminal may be asked what it can do beyond this entry (terminal_probe.h).
  bool mayProbe = false;
  // False where the load was refused because the entry cannot place the cursor anywhere (no cup,
  // or marked hard-copy, as "dumb"): a terminal for the line mode rather than the form.
  bool placesCursor = true;
};

// Fills `caps` for terminal type `term` (null or empty: unknown); a type terminfo does not know
// gets the built-in capabilities of an ANSI/xterm-like terminal with 16 colours. Returns false,
// with a short reason in `whyNot`, when the terminal cannot serve a full-screen program (it cannot
// address the cursor, as TERM=dumb: then with caps.placesCursor false). Writes nothing to the
// terminal.
bool loadTerminalCaps(const char* term, TerminalCaps& caps, std::string& whyNot);

// The sequences terminfo names for this $TERM's keys. `lookup` returns a capability's string, or
// null (or (char*)-1) when the terminal has none.
std::vector<KeySequence> terminfoKeySequences(const char* (*lookup)(const char* capName));

// A parameterised capability expanded, with padding removed; empty when `cap` is.
std::string expandCap(const std::string& cap, int p1, int p2 = 0);

}  // namespace console
