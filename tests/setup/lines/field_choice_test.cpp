// The field .go names: its number, its script name or a word of its caption; anything else is
// answered with what to give.

#include "setup/lines/field_choice.h"

#include <gtest/gtest.h>

#include <string>

using namespace setup;

namespace {

TEST(FieldChoice, ByNumberNameOrWordInAnyCase) {
  const struct {
    const char* name;
    int field;
  } cases[] = {
      {"1", 1},           {"4", 4},        {"04", 4},       {"11", 11},   {"response-path", 11},
      {"MODEM-SPEED", 5}, {"speed", 5},    {"Terminal", 8}, {"id", 8},    {"baud", 5},
      {"video", 7},       {"inquiry", 10}, {"primary", 1},  {"audio", 6}, {"transactions", 9},
  };
  for (const auto& c : cases) {
    const FieldChoice choice = chooseField(c.name);
    EXPECT_EQ(choice.field, c.field) << c.name << ": " << choice.why;
    EXPECT_EQ(choice.why, "") << c.name;
  }
}

TEST(FieldChoice, WhatIsWrongInWords) {
  const std::string tryThese = "; try 1 to 11 or a word.";
  const struct {
    std::string name, why;
  } cases[] = {
      {"", ".go needs a field: 1 to 11 or a word."},
      {"12", "No field \"12\"" + tryThese},
      {"0", "No field \"0\"" + tryThese},
      {"99999999999999999999", "No field \"99999999999999999999\"" + tryThese},
      {"line-12", "No field \"line-12\"" + tryThese},
      {"spee", "No field \"spee\"" + tryThese},
      {"modem speed", "No field \"modem speed\"" + tryThese},
      {"a\tb", "No field \"a^Ib\"" + tryThese},
      {"modem", "\"modem\" fits fields 4 and 5."},
      {"Pathname", "\"Pathname\" fits fields 10 and 11."},
      {"telco", "\"telco\" fits fields 1, 2 and 3."},
      {"y", "\"y\" fits fields 6, 7 and 9."},
  };
  for (const auto& c : cases) {
    const FieldChoice choice = chooseField(c.name);
    EXPECT_EQ(choice.field, 0) << c.name;
    EXPECT_EQ(choice.why, c.why);
  }
}

}  // namespace
