#include "charset/cp437.h"

#include <gtest/gtest.h>

#include "testkit/cp437_glyphs.h"

using namespace charset;

TEST(Cp437, EveryCodeRoundTripsAndCodeZeroShowsAsABlank) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(U' '), 32);
}

TEST(Cp437, EveryCodeShowsTheGlyphOfThePublishedTable) {
  // The test kit's copy of the table is what the renderer's checks expect on the screen.
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(static_cast<std::uint32_t>(cp437ToUnicode(static_cast<std::uint8_t>(code))),
              static_cast<std::uint32_t>(testkit::kCp437Glyphs[static_cast<std::size_t>(code)]))
        << "code " << code;
  }
}

TEST(Cp437, NoGlyphIsAControlCharacter) {
  // What the renderer sends for a cell must never act on the terminal.
  for (int code = 0; code < 256; ++code) {
    char32_t c = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && !(c >= 0x7f && c <= 0x9f)) << code;
  }
}

TEST(Cp437, NamedGlyphs) {
  struct Case {
    int code;
    char32_t glyph;
  };
  const Case cases[] = {
      {1, 0x263A},   {2, 0x263B},   {3, 0x2665},   {8, 0x25D8},   {9, 0x25CB},
      {10, 0x25D9},  {13, 0x266A},  {27, 0x2190},  {31, 0x25BC},  {65, U'A'},
      {126, U'~'},   {127, 0x2302}, {128, 0x00C7}, {130, 0x00E9}, {158, 0x20A7},
      {176, 0x2591}, {179, 0x2502}, {196, 0x2500}, {205, 0x2550}, {219, 0x2588},
      {224, 0x03B1}, {225, 0x00DF}, {227, 0x03C0}, {254, 0x25A0}, {255, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
  }
}

TEST(Cp437, CharactersOutsideTheSetAndLookAlikes) {
  struct Case {
    char32_t c;
    int code;
  };
  const Case cases[] = {
      {0x0000, -1},
      {0x0007, -1},
      {0x007F, -1},
      {0x00A4, -1},
      {0x20AC, -1},
      {0xFFFD, -1},
      {0x1F600, -1},
      {0x10FFFF, -1},
      {0x110000, -1},
      // Other tables' characters for the same glyphs.
      {0x03B2, 225},
      {0x03BC, 230},
      {0x2126, 234},
      {0x2211, 228},
      {0x25B6, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicodeToCp437(c.c), c.code) << std::hex << static_cast<unsigned>(c.c);
  }
}
