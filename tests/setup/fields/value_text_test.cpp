// A value as a script reads it: the glyphs the form shows, and JSON from which each byte comes
// back.

#include "setup/fields/value_text.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.h"
#include "charset/utf8.h"

using namespace setup;

namespace {

// Reads the JSON string back into bytes: escapes and ASCII as themselves, the rest through the
// code page.
std::string bytesOfJson(const std::string& json) {
  std::string bytes;
  EXPECT_TRUE(json.size() >= 2 && json.front() == '"' && json.back() == '"') << json;
  for (std::size_t i = 1; i + 1 < json.size();) {
    if (json[i] == '\\') {
      if (json[i + 1] == 'u') {
        bytes += static_cast<char>(std::stoi(json.substr(i + 2, 4), nullptr, 16));
        i += 6;
      } else {
        bytes += json[i + 1];
        i += 2;
      }
      continue;
    }
    const charset::Utf8Char u = charset::decodeUtf8(std::string_view(json).substr(i));
    EXPECT_EQ(u.status, charset::Utf8Status::kValid);
    EXPECT_GE(u.c, 32u) << "a raw control character in JSON";
    bytes += static_cast<char>(u.c < 128 ? static_cast<int>(u.c) : charset::unicodeToCp437(u.c));
    i += u.length;
  }
  return bytes;
}

TEST(ValueText, EveryByteComesBackFromItsJson) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(bytesOfJson(valueAsJson(all)), all);
  EXPECT_EQ(valueAsJson("\x03\x7f\"\\\xe1"), "\"\\u0003\\u007f\\\"\\\\ß\"");
}

TEST(ValueText, TheFormsGlyphsAsUtf8) {
  EXPECT_EQ(valueAsShown("\x03\x07\x0a\x1b\x7f A\xc4\xff"), "♥•◙←⌂ A─\u00a0");
}

TEST(ValueText, AQuoteCutsALongValue) {
  EXPECT_EQ(quotedValue(std::string(40, 'x')), "\"" + std::string(40, 'x') + "\"");
  EXPECT_EQ(quotedValue(std::string(41, 'x')), "\"" + std::string(40, 'x') + "\"...");
}

// Text already in UTF-8, such as a path: kept as it is but for what JSON must escape; a byte that
// is not UTF-8 becomes U+FFFD, so the line stays JSON.
TEST(ValueText, TextAsJsonKeepsUtf8AndReplacesWhatIsNot) {
  EXPECT_EQ(textAsJson("t\xc3\xa9rm/\"a\\b\"\n\x7f"),
            "\"t\xc3\xa9rm/\\\"a\\\\b\\\"\\u000a\\u007f\"");
  EXPECT_EQ(textAsJson("a\xff\xc3"
                       "b"),
            "\"a\xef\xbf\xbd\xef\xbf\xbd"
            "b\"");
}

}  // namespace
