#include "console/terminal/glyphs.h"

#include "charset/cp437.h"

namespace console {

namespace {

void setUtf8(Glyph& g, char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    c = U'?';
  }
  // Encoded in place: 256 small strings would cost the start more than the table is worth.
  auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
  if (c < 0x80) {
    g.bytes[0] = byte(c);
    g.size = 1;
  } else if (c < 0x800) {
    g.bytes[0] = byte(0xC0 | (c >> 6));
    g.bytes[1] = byte(0x80 | (c & 0x3F));
    g.size = 2;
  } else if (c < 0x10000) {
    g.bytes[0] = byte(0xE0 | (c >> 12));
    g.bytes[1] = byte(0x80 | ((c >> 6) & 0x3F));
    g.bytes[2] = byte(0x80 | (c & 0x3F));
    g.size = 3;
  } else {
    g.bytes[0] = byte(0xF0 | (c >> 18));
    g.bytes[1] = byte(0x80 | ((c >> 12) & 0x3F));
    g.bytes[2] = byte(0x80 | ((c >> 6) & 0x3F));
    g.bytes[3] = byte(0x80 | (c & 0x3F));
    g.size = 4;
  }
}

// The VT100 line-drawing character for a code, or 0. Codes 179..218 are the box pieces.
char vt100LineDrawing(int code) {
  static const char kBoxes[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  if (code >= 179 && code <= 218) return kBoxes[code - 179];
  struct Piece {
    int code;
    char glyph;
  };
  static constexpr Piece kOthers[] = {
      {4, '`'},                            // diamond
      {176, 'a'}, {177, 'a'}, {178, 'a'},  // shades
      {219, '0'},                          // full block
      {241, 'g'}, {242, 'z'}, {243, 'y'},  // plus-minus, greater-, less-or-equal
      {227, '{'}, {156, '}'}, {248, 'f'},  // pi, pound, degree
      {7, '~'},   {249, '~'}, {250, '~'},  // bullets
  };
  for (const Piece& p : kOthers) {
    if (p.code == code) return p.glyph;
  }
  return 0;
}

// Plain ASCII for a VT100 line-drawing character.
char asciiForLineDrawing(char vt) {
  switch (vt) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 'a':
    case '0':
      return '#';
    case 'g':
      return '#';
    case 'z':
      return '>';
    case 'y':
      return '<';
    case '{':
      return '*';
    case '}':
      return 'L';
    case 'f':
      return '\'';
    case '~':
      return 'o';
    default:
      return '+';
  }
}

// Plain ASCII for the accented letters and signs 128..168, '?' where nothing fits.
char asciiApproximation(int code) {
  static const char kLatin[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?";
  if (code >= 128 && code <= 168) return kLatin[code - 128];
  if (code == 255) return ' ';  // no-break space
  return '?';
}

}  // namespace

GlyphTable makeGlyphTable(bool utf8, const std::string& acsc) {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    Glyph& g = table[static_cast<std::size_t>(code)];
    g = Glyph{};
    if (code == 0 || code == 32) {
      g.blank = true;
      continue;
    }
    if (utf8) {
      setUtf8(g, charset::cp437ToUnicode(static_cast<std::uint8_t>(code)));
      continue;
    }
    if (code > 32 && code < 127) {
      g.bytes[0] = static_cast<char>(code);
      continue;
    }
    char vt = vt100LineDrawing(code);
    if (vt != 0) {
      // acsc pairs a VT100 character with the one this terminal wants in its alternate set.
      for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
        unsigned char shown = static_cast<unsigned char>(acsc[i + 1]);
        if (acsc[i] == vt && shown > 32 && shown < 127) {
          g.bytes[0] = static_cast<char>(shown);
          g.lineDrawing = true;
          break;
        }
      }
      if (!g.lineDrawing) g.bytes[0] = asciiForLineDrawing(vt);
      continue;
    }
    g.bytes[0] = asciiApproximation(code);
  }
  return table;
}

}  // namespace console
