// A --set value taken as typed text, field by field: what each field stores and what it refuses,
// and why.

#include "setup/script/typed_value.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "setup/fields/field_table.h"

using namespace setup;

namespace {

struct Typed {
  const char* name;
  int field;
  std::string utf8;
  bool accepted;
  std::string result;  // accepted: the bytes stored; refused: why
};

void PrintTo(const Typed& c, std::ostream* os) {
  *os << c.name;
}

class TypedTable : public testing::TestWithParam<Typed> {};

TEST_P(TypedTable, StoresOrRefusesAsTheFormWould) {
  const Typed& c = GetParam();
  const TypedValue v = typedValue(fieldSpec(c.field), c.utf8);
  EXPECT_EQ(v.accepted, c.accepted) << v.why;
  EXPECT_EQ(c.accepted ? v.value : v.why, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Set, TypedTable,
    testing::Values(
        // Field 1: at least 7 characters, 25 wide.
        Typed{"number", 1, "5551234", true, "5551234"},
        Typed{"number_of_6", 1, "555123", false, "\"555123\" is shorter than 7 characters"},
        Typed{"number_with_leading_blanks", 1, "      1", true, "      1"},
        Typed{"number_trailing_blanks_do_not_count", 1, "555123   ", false,
              "\"555123\" is shorter than 7 characters"},
        Typed{"number_of_25", 1, std::string(25, '9'), true, std::string(25, '9')},
        Typed{"number_of_26", 1, std::string(26, '9'), false,
              "\"" + std::string(26, '9') + "\" is wider than the field (25 characters)"},
        Typed{"number_letters_as_capitals", 1, "call home", true, "CALL HOME"},
        // Fields 2 and 3: anything that fits, also empty.
        Typed{"secondary_empty", 2, "", true, ""},
        Typed{"secondary_blanks_only", 2, "   ", true, ""},
        Typed{"tertiary_pc_characters", 3, "é½ÇΣ░", true, "\x82\xab\x80\xe4\xb0"},
        Typed{"tertiary_a_lookalike", 3, "β", true, "\xe1"},
        Typed{"tertiary_unmappable", 3, "5€", false,
              "the value holds '€' (U+20AC), which code page 437 lacks"},
        Typed{"tertiary_a_control_glyph", 3, "♥", false,
              "the value holds '♥' (U+2665), the PC's glyph for a control character"},
        Typed{"tertiary_house_glyph_is_127", 3, "⌂", false,
              "the value holds '⌂' (U+2302), the PC's glyph for a control character"},
        Typed{"tertiary_a_tab", 3, "a\tb", false, "the value holds the control character U+0009"},
        Typed{"tertiary_a_line_end", 3, "a\rb", false,
              "the value holds the control character U+000D"},
        Typed{"tertiary_c1_control", 3, "\u0085", false,
              "the value holds the control character U+0085"},
        Typed{"tertiary_not_utf8", 3, "\xff", false, "the value is not valid UTF-8"},
        // Field 4: 1 or 2, one wide.
        Typed{"port_1", 4, "1", true, "1"}, Typed{"port_2_with_a_blank", 4, "2 ", true, "2"},
        Typed{"port_3", 4, "3", false, "\"3\" is not 1 or 2"},
        Typed{"port_empty", 4, "", false, "\"\" is not 1 or 2"},
        Typed{"port_12", 4, "12", false, "\"12\" is wider than the field (1 character)"},
        Typed{"port_leading_blank", 4, " 1", false, "\" 1\" is wider than the field (1 character)"},
        // Field 5: trimmed at both ends, four wide.
        Typed{"speed_300", 5, "300", true, "300"},
        Typed{"speed_leading_blank", 5, " 300", true, "300"},
        Typed{"speed_1200", 5, "1200", true, "1200"},
        Typed{"speed_600", 5, "600", false, "\"600\" is not 300, 1200 or 2400"},
        Typed{"speed_too_wide", 5, "  300", false,
              "\"  300\" is wider than the field (4 characters)"},
        // Fields 6, 7 and 9: switches; letters as capitals.
        Typed{"audio_t", 6, "t", true, "T"},
        Typed{"audio_x", 6, "x", false, "\"X\" is not N, Y or T"},
        Typed{"video_y", 7, "y", true, "Y"}, Typed{"video_t", 7, "T", false, "\"T\" is not N or Y"},
        Typed{"display_n", 9, "n", true, "N"},
        Typed{"display_yes", 9, "yes", false, "\"YES\" is wider than the field (1 character)"},
        // Field 8: at least 12 of 15.
        Typed{"terminal_12", 8, "terminal0001", true, "TERMINAL0001"},
        Typed{"terminal_11", 8, "TERMINAL001", false,
              "\"TERMINAL001\" is shorter than 12 characters"},
        Typed{"terminal_16", 8, "TERMINAL00000001", false,
              "\"TERMINAL00000001\" is wider than the field (15 characters)"},
        // Fields 10 and 11: anything that fits.
        Typed{"inquiry_path", 10, "c:\\vorn\\inq.dat", true, "C:\\VORN\\INQ.DAT"},
        Typed{"response_quote", 11, "\"x\"", true, "\"X\""}),
    [](const testing::TestParamInfo<Typed>& info) { return std::string(info.param.name); });

}  // namespace
