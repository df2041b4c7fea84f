// An answer kept in bounded memory is taken as --set takes the whole line: the same value or the
// same reason, however long the line and however it arrived in pieces.

#include "setup/lines/answer_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "setup/fields/field_table.h"
#include "setup/fields/typed_value.h"

using namespace setup;

namespace {

// `line` in pieces of about `size` bytes, each cut before a byte that starts a character or is
// no part of one, as the reader cuts them.
std::vector<std::string> piecesOf(const std::string& line, std::size_t size) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = std::min(line.size(), at + size);
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80 &&
           end - at < size + 3)
      ++end;
    pieces.push_back(line.substr(at, end - at));
    at = end;
  }
  return pieces;
}

AnswerLine read(const std::vector<std::string>& pieces) {
  AnswerLine line;
  for (const std::string& p : pieces) line.add(p);
  return line;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(AnswerLine, TakenAsTheWholeLineWouldBe) {
  const std::string kMany(100'000, '9');
  const std::string kBlanks(100'000, ' ');
  const std::vector<std::string> lines = {
      "",
      "5551234",
      "555123",
      "call home   ",
      "1" + kBlanks,                    // a value and a long tail of blanks
      kBlanks + "1",                    // blanks that count, then a character
      kMany,                            // wider than every field
      kMany + "\xff",                   // invalid UTF-8 far out: that is why
      kMany + "\xe2\x82\xac",           // a character the code page lacks, far out
      kMany + "\t",                     // a control character, far out
      "\xe2\x82\xac" + kMany + "\xff",  // the first refusal wins
      "\xff" + kMany + "\xe2\x82\xac",
      repeat("\xc3\xa9", 60'000),                     // two-byte characters throughout
      repeat("\xf0\x9f\x98\x80", 30'000),             // four-byte ones, which the code page lacks
      repeat("\xce\xb2", 600) + kBlanks,              // 1,200 bytes of 600 characters, then blanks
      repeat("\xce\xb2", 10) + kBlanks + "\xe2\x82",  // a character cut off at the end
  };
  std::mt19937 random(7);
  for (int field = 1; field <= kFieldCount; ++field) {
    for (const std::string& line : lines) {
      const TypedValue whole = typedValue(fieldSpec(field), line);
      for (std::size_t size :
           {std::size_t{1} << 12, std::size_t{7}, std::size_t{1} + random() % 5000}) {
        if (size < 100 && line.size() > 20'000) continue;
        const TypedValue kept = read(piecesOf(line, size)).typed(fieldSpec(field));
        EXPECT_EQ(kept.accepted, whole.accepted) << field << " " << line.size() << " " << size;
        EXPECT_EQ(kept.value, whole.value) << field << " " << line.size() << " " << size;
        EXPECT_EQ(kept.why, whole.why) << field << " " << line.size() << " " << size;
      }
    }
  }
}

TEST(AnswerLine, AValueAfterTheEqualsSign) {
  const std::string line = "=" + std::string(5000, 'x');
  const TypedValue kept = read(piecesOf(line, 300)).typed(fieldSpec(10), 1);
  EXPECT_EQ(kept.why, typedValue(fieldSpec(10), line.substr(1)).why);
  EXPECT_EQ(AnswerLine("=.save").typed(fieldSpec(10), 1).value, ".SAVE");
}

TEST(AnswerLine, KeepsOnlyItsHeadOfALongLine) {
  AnswerLine line;
  const std::string piece(4096, 'a');
  for (int i = 0; i < 1000; ++i) line.add(piece);
  EXPECT_TRUE(line.longer());
  EXPECT_LE(line.head().size(), AnswerLine::kHeadBytes + piece.size());
  EXPECT_FALSE(line.blank());
}

TEST(AnswerLine, BlankOnlyWhenEveryByteIsABlank) {
  EXPECT_TRUE(AnswerLine("").blank());
  EXPECT_TRUE(AnswerLine("   ").blank());
  EXPECT_FALSE(AnswerLine(" \t").blank());
  AnswerLine longBlank;
  for (int i = 0; i < 100; ++i) longBlank.add(std::string(1000, ' '));
  EXPECT_TRUE(longBlank.blank());
  longBlank.add("x");
  EXPECT_FALSE(longBlank.blank());
}

}  // namespace
