#pragma once
// What a terminal sends for its keys, as its capabilities name it and the key decoder reads it.

#include <string>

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

}  // namespace console
