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
  const std::string give = "; give a number from 1 to 11 or a word of a field's name.";
  const struct {
    std::string name, why;
  } cases[] = {
      {"", ".go needs a field number from 1 to 11 or a word of a field's name."},
      {"12", "No field is called \"12\"" + give},
      {"0", "No field is called \"0\"" + give},
      {"99999999999999999999", "No field is called \"99999999999999999999\"" + give},
      {"line-12", "No field is called \"line-12\"" + give},
      {"spee", "No field is called \"spee\"" + give},
      {"modem speed", "No field is called \"modem speed\"" + give},
      {"a\tb", "No field is called \"a^Ib\"" + give},
      {"modem",
       "\"modem\" fits 2 fields: field 4, Modem Port (1 or 2); field 5, Modem Speed (300 or "
       "2400) baud"},
      {"Pathname",
       "\"Pathname\" fits 2 fields: field 10, Inquiry File Pathname; field 11, Response File "
       "Pathname"},
      {"telco",
       "\"telco\" fits 3 fields: field 1, Primary Telco Number; field 2, Secondary Telco Number; "
       "field 3, Tertiary Telco Number"},
  };
  for (const auto& c : cases) {
    const FieldChoice choice = chooseField(c.name);
    EXPECT_EQ(choice.field, 0) << c.name;
    EXPECT_EQ(choice.why, c.why);
  }
}

}  // namespace
