#pragma once
// How each code page 437 code is shown on this terminal: its UTF-8 bytes on a UTF-8 locale,
// else a character of the terminal's line-drawing set or plain ASCII ('?' when nothing fits).
// No glyph is ever a control byte.

#include <array>
#include <cstdint>
#include <string>

struct Glyph {
  char bytes[4] = {' '};
  std::uint8_t size = 1;
  bool lineDrawing = false;  // sent while the alternate character set is on
  bool blank = false;        // shows nothing but the background
};

using GlyphTable = std::array<Glyph, 256>;

// `acsc` is the terminal's line-drawing map (pairs of VT100 and terminal characters); empty when
// the terminal has none or cannot switch to it.
GlyphTable makeGlyphTable(bool utf8, const std::string& acsc);
