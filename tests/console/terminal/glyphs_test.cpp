#include "console/terminal/glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.h"
#include "charset/utf8.h"

using namespace console;

namespace {

// An acsc map is a run of pairs, the VT100 name of a shape and then the byte that draws it. Here
// each name maps to itself, so the horizontal rule q is sent as q.
const std::string kXtermAcs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

std::string bytesOf(const Glyph& g) {
  return std::string(g.bytes, g.size);
}

TEST(TerminalGlyphs, NoCodeEverBecomesAControlByte) {
  for (bool utf8 : {true, false}) {
    // The last map asks for ESC as q and 0x9B, the one-byte CSI, as x; neither may reach the
    // table.
    for (const std::string& acsc : {kXtermAcs, std::string(), std::string("q\033x\x9b")}) {
      GlyphTable table = makeGlyphTable(utf8, acsc);
      for (int code = 0; code < 256; ++code) {
        std::string b = bytesOf(table[static_cast<std::size_t>(code)]);
        ASSERT_FALSE(b.empty()) << code;
        unsigned char first = static_cast<unsigned char>(b[0]);
        EXPECT_GE(first, 0x20) << "code " << code;
        EXPECT_NE(first, 0x7F) << "code " << code;
        if (!utf8) {
          EXPECT_LT(first, 0x7F) << "code " << code << " outside ASCII";
        }
        // UTF-8 never encodes C1 controls (U+0080..U+009F start with C2 80..C2 9F).
        if (b.size() == 2 && first == 0xC2) {
          EXPECT_GE(static_cast<unsigned char>(b[1]), 0xA0) << "code " << code;
        }
      }
    }
  }
}

TEST(TerminalGlyphs, AUtf8LocaleGetsTheCodePageAsUnicode) {
  GlyphTable table = makeGlyphTable(true, kXtermAcs);
  EXPECT_EQ(bytesOf(table[196]), "\u2500");
  EXPECT_EQ(bytesOf(table[1]), "\u263A");
  EXPECT_EQ(bytesOf(table[27]), "\u2190");
  EXPECT_EQ(bytesOf(table[130]), "\u00E9");
  EXPECT_EQ(bytesOf(table['A']), "A");
  EXPECT_TRUE(table[0].blank);
  EXPECT_TRUE(table[32].blank);
  EXPECT_EQ(bytesOf(table[0]), " ");
  for (const Glyph& g : table) EXPECT_FALSE(g.lineDrawing);
  // Every code that is not a blank as the UTF-8 of its character.
  for (int code = 1; code < 256; ++code) {
    if (code == 32) continue;
    std::string want;
    charset::appendUtf8(want, charset::cp437ToUnicode(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(bytesOf(table[static_cast<std::size_t>(code)]), want) << "code " << code;
  }
}

TEST(TerminalGlyphs, ElsewhereTheLineDrawingSetOrPlainAscii) {
  GlyphTable acs = makeGlyphTable(false, kXtermAcs);
  EXPECT_EQ(bytesOf(acs[196]), "q");
  EXPECT_TRUE(acs[196].lineDrawing);
  EXPECT_EQ(bytesOf(acs[218]), "l");
  EXPECT_EQ(bytesOf(acs[205]), "q");  // the double rule drawn single
  EXPECT_EQ(bytesOf(acs['q']), "q");
  // The letter q and the rule share the byte q, so only lineDrawing tells them apart.
  EXPECT_FALSE(acs['q'].lineDrawing);

  // Without a map, box shapes become -, | and +, an accented letter loses its accent, and codes
  // with no ASCII likeness become a question mark.
  GlyphTable plain = makeGlyphTable(false, "");
  EXPECT_EQ(bytesOf(plain[196]), "-");
  EXPECT_FALSE(plain[196].lineDrawing);
  EXPECT_EQ(bytesOf(plain[179]), "|");
  EXPECT_EQ(bytesOf(plain[197]), "+");
  EXPECT_EQ(bytesOf(plain[130]), "e");
  EXPECT_EQ(bytesOf(plain[1]), "?");
  EXPECT_EQ(bytesOf(plain[27]), "?");
}

}  // namespace
