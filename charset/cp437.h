#pragma once
// Code page 437, the PC character set, to and from Unicode.

#include <cstdint>

namespace charset {

// The glyph a PC shows for `code` (0 shows as a blank, 196 is U+2500, 1 is U+263A, ...).
char32_t cp437ToUnicode(std::uint8_t code);
// The code page 437 code showing `c`, or -1 when the character set has none.
int unicodeToCp437(char32_t c);

}  // namespace charset
