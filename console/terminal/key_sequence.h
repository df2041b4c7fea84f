#pragma once
// What a terminal sends for its keys, as its capabilities name it and the key decoder reads it.

#include <string>
#include <string_view>

#include "console/keys.h"

namespace console {

// One byte sequence a terminal sends for a key, e.g. from terminfo's kcub1.
struct KeySequence {
  std::string bytes;
  KeyString key;
};

// What a terminal in bracketed-paste mode sends around pasted text.
struct PasteMarkers {
  std::string start = "\033[200~";
  std::string end = "\033[201~";
};

// The key of the numeric keypad in application mode that sends ESC O `final`, as the character
// printed on it (ESC O p is 0, ESC O M is Enter); empty when `final` names none.
KeyString keypadKey(unsigned char final);

// Whether `bytes` is such a keypad key's sequence, which the key decoder reads as its character
// whatever a terminfo entry names it.
bool isKeypadSequence(std::string_view bytes);

}  // namespace console
