#include "charset/typed_code.h"

#include <gtest/gtest.h>

using namespace charset;

// A field takes what the PC set shows, but not a glyph that stands for a control code.
TEST(TypedCode, TheCharactersAFieldTakes) {
  struct Case {
    char32_t typed;
    int code;
  };
  for (const Case& c : {Case{U'a', 'a'}, Case{U' ', 32}, Case{U'~', 126}, Case{U'\u00e9', 130},
                        Case{U'\u2500', 196}, Case{U'\u00a0', 255}, Case{U'\u263a', -1},
                        Case{U'\u2190', -1}, Case{U'\u2302', -1}, Case{U'\u4e2d', -1}}) {
    EXPECT_EQ(typedCode(c.typed), c.code) << "U+" << std::hex << static_cast<unsigned>(c.typed);
  }
}
