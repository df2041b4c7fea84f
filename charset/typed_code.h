#pragma once
// Which typed characters a field takes: one the PC character set shows, as its code, but not the
// PC's glyph for a control code (1 to 31, 127), or a typed arrow glyph would act as Esc. The key
// decoder reads typed text by it, and the scripts read a value given on the command line by it.

#include "charset/cp437.h"

namespace charset {

// The code page 437 code typed character `c` gives a field, or -1 when the field takes none.
inline int typedCode(char32_t c) {
  const int code = unicodeToCp437(c);
  return code < 32 || code == 127 ? -1 : code;
}

}  // namespace charset
