// Answers written back, as a pipe's echo and in messages: nothing in them reaches a terminal as a
// control, and every byte can be read off the text.

#include "setup/lines/visible_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace setup;

namespace {

TEST(VisibleText, ControlsAsCaretsInvalidBytesAsHexTheRestAsItIs) {
  const struct {
    std::string bytes, shown;
  } cases[] = {
      {"plain 5551234", "plain 5551234"},
      {"a\tb", "a^Ib"},
      {"\x1b[2J", "^[[2J"},
      {std::string("\0", 1), "^@"},
      {"\x7f", "^?"},
      {"\r", "^M"},
      {"\xff", "\\xff"},
      {"a\xe2\x82", "a\\xe2\\x82"},         // a character cut off
      {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xc2\x9b"
       "1m",
       "\\xc2\\x9b1m"},  // C1: CSI
      {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleText(c.bytes), c.shown) << c.shown;
}

TEST(VisibleText, AQuotationIsCutAfterFortyCharactersNotInsideOne) {
  EXPECT_EQ(quotedAnswer("12"), "\"12\"");
  EXPECT_EQ(quotedAnswer(""), "\"\"");
  EXPECT_EQ(quotedAnswer("a\tb"), "\"a^Ib\"");
  const std::string forty(40, 'x');
  EXPECT_EQ(quotedAnswer(forty), "\"" + forty + "\"");
  EXPECT_EQ(quotedAnswer(forty + "y"), "\"" + forty + "\"...");
  EXPECT_EQ(quotedAnswer("12", true), "\"12\"...");
  std::string euros;
  for (int i = 0; i < 41; ++i) euros += "\xe2\x82\xac";
  const std::string forty1 = euros.substr(0, 120);  // 40 characters of 3 bytes
  EXPECT_EQ(quotedAnswer(euros), "\"" + forty1 + "\"...");
}

TEST(VisibleText, CutAnswerIsTheQuotationWithoutItsQuotes) {
  EXPECT_EQ(cutAnswer(".sve"), ".sve");
  EXPECT_EQ(cutAnswer("a\tb", true), "a^Ib...");
  EXPECT_EQ(cutAnswer(std::string(41, 'x')), std::string(40, 'x') + "...");
}

// A line past the columns breaks at its last blank within them, or at the columns where it has
// none; a line within them, and the LF that ends each, stay as they are.
TEST(VisibleText, WithinColumnsBreaksOnlyALongLine) {
  const struct {
    std::string text, within;
  } cases[] = {
      {"", ""},
      {"abc def\n", "abc def\n"},
      {"abcd efgh\n", "abcd\nefgh\n"},
      {"abcdefgh\n", "abcdefgh\n"},
      {"abcdefghi\n", "abcdefgh\ni\n"},
      {"ab cd ef gh\nxy\n", "ab cd ef\ngh\nxy\n"},
      {"abcdefgh ij", "abcdefgh\nij"},  // a blank just past the columns
      {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2"
       "\x82\xac\n",
       "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2"
       "\x82\xac\n"},  // 8 characters of 3 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(withinColumns(c.text, 8), c.within) << c.text;
}

}  // namespace
