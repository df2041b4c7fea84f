#pragma once
// Values given to --set, field by field, and what each field stores or why it refuses it: the
// unit test of the typed value and the end-to-end test of --set read the same rows, so each
// text is written once.

#include <ostream>
#include <string>

namespace typed_value_cases {

struct Typed {
  const char* name;
  int field;
  std::string utf8;
  bool accepted;
  std::string result;  // accepted: the bytes stored; refused: why
};

// Tests name a row by its name alone.
inline void PrintTo(const Typed& c, std::ostream* os) {
  *os << c.name;
}

inline const Typed kTypedCases[] = {
    // Field 1: at least 7 characters, 25 wide.
    {"number", 1, "5551234", true, "5551234"},
    {"number_of_6", 1, "555123", false, "\"555123\" is shorter than 7 characters"},
    {"number_with_leading_blanks", 1, "      1", true, "      1"},
    {"number_trailing_blanks_do_not_count", 1, "555123   ", false,
     "\"555123\" is shorter than 7 characters"},
    {"number_of_25", 1, std::string(25, '9'), true, std::string(25, '9')},
    {"number_of_26", 1, std::string(26, '9'), false,
     "\"" + std::string(26, '9') + "\" is wider than the field (25 characters)"},
    {"number_letters_as_capitals", 1, "call home", true, "CALL HOME"},
    // Fields 2 and 3: anything that fits, also empty.
    {"secondary_empty", 2, "", true, ""},
    {"secondary_blanks_only", 2, "   ", true, ""},
    {"tertiary_pc_characters", 3, "é½ÇΣ░", true, "\x82\xab\x80\xe4\xb0"},
    {"tertiary_a_lookalike", 3, "β", true, "\xe1"},
    {"tertiary_unmappable", 3, "5€", false,
     "the value holds '€' (U+20AC), which code page 437 lacks"},
    {"tertiary_a_control_glyph", 3, "♥", false,
     "the value holds '♥' (U+2665), the PC's glyph for a control character"},
    {"tertiary_house_glyph_is_127", 3, "⌂", false,
     "the value holds '⌂' (U+2302), the PC's glyph for a control character"},
    {"tertiary_a_tab", 3, "a\tb", false, "the value holds the control character U+0009"},
    {"tertiary_a_line_end", 3, "a\rb", false, "the value holds the control character U+000D"},
    {"tertiary_c1_control", 3, "\u0085", false, "the value holds the control character U+0085"},
    {"tertiary_not_utf8", 3, "\xff", false, "the value is not valid UTF-8"},
    // Field 4: 1 or 2, one wide.
    {"port_1", 4, "1", true, "1"},
    {"port_2_with_a_blank", 4, "2 ", true, "2"},
    {"port_3", 4, "3", false, "\"3\" is not 1 or 2"},
    {"port_empty", 4, "", false, "\"\" is not 1 or 2"},
    {"port_12", 4, "12", false, "\"12\" is wider than the field (1 character)"},
    {"port_leading_blank", 4, " 1", false, "\" 1\" is wider than the field (1 character)"},
    // Field 5: trimmed at both ends, four wide.
    {"speed_300", 5, "300", true, "300"},
    {"speed_leading_blank", 5, " 300", true, "300"},
    {"speed_1200", 5, "1200", true, "1200"},
    {"speed_600", 5, "600", false, "\"600\" is not 300, 1200 or 2400"},
    {"speed_too_wide", 5, "  300", false, "\"  300\" is wider than the field (4 characters)"},
    // Fields 6, 7 and 9: switches; letters as capitals.
    {"audio_t", 6, "t", true, "T"},
    {"audio_x", 6, "x", false, "\"X\" is not N, Y or T"},
    {"video_y", 7, "y", true, "Y"},
    {"video_t", 7, "T", false, "\"T\" is not N or Y"},
    {"display_n", 9, "n", true, "N"},
    {"display_yes", 9, "yes", false, "\"YES\" is wider than the field (1 character)"},
    // Field 8: at least 12 of 15.
    {"terminal_12", 8, "terminal0001", true, "TERMINAL0001"},
    {"terminal_11", 8, "TERMINAL001", false, "\"TERMINAL001\" is shorter than 12 characters"},
    {"terminal_16", 8, "TERMINAL00000001", false,
     "\"TERMINAL00000001\" is wider than the field (15 characters)"},
    // Fields 10 and 11: anything that fits.
    {"inquiry_path", 10, "c:\\vorn\\inq.dat", true, "C:\\VORN\\INQ.DAT"},
    {"response_quote", 11, "\"x\"", true, "\"X\""},
    // Values a script is likely to give.
    {"number_trailing_blanks_dropped", 1, "5550000   ", true, "5550000"},
    {"tertiary_capitals_of_pc_letters", 3, "Ümlaut ½", true, "\x9aMLAUT \xab"},
    {"speed_with_its_unit", 5, "2400 baud", false,
     "\"2400 BAUD\" is wider than the field (4 characters)"},
    {"video_blank", 7, " ", false, "\"\" is not N or Y"},
    {"display_unmappable", 9, "✓", false,
     "the value holds '✓' (U+2713), which code page 437 lacks"},
    {"response_blanks_only", 11, "   ", true, ""},
    {"response_too_wide", 11, std::string(26, 'r'), false,
     "\"" + std::string(26, 'R') + "\" is wider than the field (25 characters)"},
};

}  // namespace typed_value_cases
