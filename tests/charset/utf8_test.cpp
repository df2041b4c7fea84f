#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace charset;

namespace {

TEST(Utf8, EveryLengthDecodesAsItIsEncoded) {
  // The first and last code point of each length, and those around the surrogates.
  for (char32_t c : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xD7FF', U'\xE000', U'\xFFFF',
                     U'\x10000', U'\x10FFFF'}) {
    std::string bytes;
    appendUtf8(bytes, c);
    Utf8Char got = decodeUtf8(bytes);
    EXPECT_EQ(got.status, Utf8Status::kValid) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(got.length, bytes.size()) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(got.c, c) << std::hex << static_cast<unsigned>(c);
    // Each shorter start of it waits for the rest.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
      Utf8Char part = decodeUtf8(std::string_view(bytes).substr(0, n));
      EXPECT_EQ(part.status, Utf8Status::kIncomplete)
          << std::hex << static_cast<unsigned>(c) << " " << n;
      EXPECT_EQ(part.length, n);
    }
  }
}

TEST(Utf8, MalformedBytesAreInvalidForTheRunThatLookedValid) {
  struct Case {
    const char* bytes;
    std::size_t length;
  };
  const Case kCases[] = {
      {"\x80", 1},              // a continuation byte alone
      {"\xC0\xAF", 1},          // overlong two-byte forms never start a character
      {"\xE0\x9F\xBF", 1},      // overlong three-byte form
      {"\xED\xA0\x80", 1},      // a surrogate
      {"\xF0\x8F\xBF\xBF", 1},  // overlong four-byte form
      {"\xF4\x90\x80\x80", 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 1},
      {"\xE2\x94 ", 2},  // a character cut short: the start that was valid goes with it
      {"\xF0\x9F\x98X", 3},
  };
  for (const Case& c : kCases) {
    Utf8Char got = decodeUtf8(c.bytes);
    EXPECT_EQ(got.status, Utf8Status::kInvalid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(got.length, c.length) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
