#include "console/terminal/glyphs.h"

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

void setUtf8(Glyph& g, char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    c = U'?';
  }
  std::string bytes;
  appendUtf8(bytes, c);
  bytes.copy(g.bytes, bytes.size());
  g.size = static_cast<std::uint8_t>(bytes.size());
}

// The VT100 line-drawing character for a code, or 0. Codes 179..218 are the box pieces.
char vt100LineDrawing(int code) {
  static const char kBoxes[] = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
  if (code >= 179 && code <= 218) return kBoxes[code - 179];
  switch (code) {
    case 4:
      return '`';  // diamond
    case 176:
    case 177:
    case 178:
      return 'a';  // shades
    case 219:
      return '0';  // full block
    case 241:
      return 'g';  // plus-minus
    case 242:
      return 'z';  // greater-or-equal
    case 243:
      return 'y';  // less-or-equal
    case 227:
      return '{';  // pi
    case 156:
      return '}';  // pound
    case 248:
      return 'f';  // degree
    case 7:
    case 249:
    case 250:
      return '~';  // bullets
    default:
      return 0;
  }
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
      setUtf8(g, cp437ToUnicode(static_cast<std::uint8_t>(code)));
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
