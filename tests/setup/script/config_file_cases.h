#pragma once
// Files and what the modes for scripts make of each: the lines --check gives, and which of them
// are losses that make --set refuse the file (the save would change bytes it was not asked to),
// with how the refusal says to mend it and what --set --rewrite says it let go of. The unit test of
// the check and the end-to-end tests of
// --check and --set read the same rows, so each text is written once.

#include <ostream>
#include <string>
#include <vector>

#include "setup/config/config_format.h"
#include "testkit/fixtures.h"

namespace config_file_cases {

using testkit::configBytes;
using testkit::joined;
using testkit::sampleLines;
using testkit::sampleValues;
using testkit::sampleWith;

// How --set's refusal says a loss may be mended, after "; nothing is changed: ".
inline constexpr const char* kByForm =
    "to accept that, add --rewrite, save the file once in the form, or write the whole file from "
    "a template";
inline constexpr const char* kByTemplate =
    "to accept that, add --rewrite, or write the whole file from a template";
inline constexpr const char* kByCrLfTemplate =
    "add --rewrite to read it by its lines, or write the whole file with CR LF line ends, from a "
    "template";

// A line --check gives; for a loss, how --set's refusal says to mend it and what --rewrite says.
struct Finding {
  Finding(std::string t, const char* m = nullptr, std::string r = {})
      : text(std::move(t)), mend(m), rewritten(std::move(r)) {}
  std::string text;
  const char* mend;
  std::string rewritten;
};

struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<Finding> findings;

  // What --check says, without the program's and the file's names.
  std::vector<std::string> checkLines() const {
    std::vector<std::string> lines;
    for (const Finding& f : findings) lines.push_back(f.text);
    return lines;
  }
  // What --set says in refusing the file; nothing when it may be changed.
  std::vector<std::string> setRefusals() const {
    std::vector<std::string> lines;
    for (const Finding& f : findings)
      if (f.mend != nullptr) lines.push_back(f.text + "; nothing is changed: " + f.mend);
    return lines;
  }
  // What --set --rewrite says it let go of, after "rewritten: "; nothing when nothing is lost.
  std::vector<std::string> rewriteDrops() const {
    std::vector<std::string> lines;
    for (const Finding& f : findings)
      if (f.mend != nullptr) lines.push_back(f.rewritten);
    return lines;
  }
};

// Tests name a row by its name alone.
inline void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

inline std::vector<Finding> plus(std::vector<Finding> a, const std::vector<Finding>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The findings for the empty values of the fields that must hold something.
inline const std::vector<Finding> kEmptyFields = {
    {"field 4, Modem Port (1 or 2): \"\" is not 1 or 2"},
    {"field 5, Modem Speed (300 or 2400) baud: \"\" is not 300, 1200 or 2400"},
    {"field 6, Audio Monitor (Y/N): \"\" is not N, Y or T"},
    {"field 7, Video Call Progress Monitor (Y/N): \"\" is not N or Y"},
    {"field 8, Terminal ID: \"\" is shorter than 12 characters"},
    {"field 9, Display Transactions (Y/N): \"\" is not N or Y"}};

inline const std::string kClean = configBytes(sampleValues());

inline const FileCase kFileCases[] = {
    {"clean", kClean, {}},
    {"clean_with_lf_inside_a_line", configBytes(sampleWith(10, "C:\\A\nB\n\rC")), {}},
    {"lf_only", joined(sampleValues(), "\n"),
     plus({{"the lines end in LF only; the form reads the whole file as field 1", kByCrLfTemplate,
            "the LF line ends became CR LF; field 1 held the whole file"}},
          kEmptyFields)},
    {"cr_only",
     joined(sampleValues(), "\r"),
     {{"the lines end in CR only; the save writes CR LF", kByForm,
       "the CR line ends became CR LF"}}},
    {"one_line_cr_only",
     configBytes({"5551234", "5559876"}) + "\r" + configBytes(sampleLines(4, 13)),
     {{"line 3 ends in CR only (1 line in all); the save writes CR LF", kByForm,
       "the CR line ends became CR LF (line 3 first, 1 line in all)"}}},
    {"last_line_without_its_end",
     kClean.substr(0, kClean.size() - 2),
     {{"line 13 has no line end; the save adds CR LF"}}},
    {"eleven_lines_the_last_without_its_end",
     configBytes(sampleLines(1, 11)).substr(0, configBytes(sampleLines(1, 11)).size() - 2),
     {{"line 11 has no line end; the save adds CR LF"},
      {"the file has 11 lines; the save writes 13"}}},
    {"twelve_lines",
     configBytes(sampleLines(1, 12)),
     {{"the file has 12 lines; the save writes 13"}}},
    {"fourteen_lines",
     kClean + "line 14\r\n",
     {{"there is text after line 13; the save drops it", kByForm,
       "the text after line 13 was dropped"}}},
    {"an_empty_line_14",
     kClean + "\r\n",
     {{"there is text after line 13; the save drops it", kByForm,
       "the text after line 13 was dropped"}}},
    {"nul_bytes",
     configBytes(sampleWith(2, std::string("555\0"
                                           "9876",
                                           8))),
     {{"line 2 holds a NUL byte; the form drops NUL bytes", kByForm,
       "the NUL bytes were dropped (line 2 first)"}}},
    {"ctrl_z_at_the_end",
     kClean + "\x1a",
     {{"there is text after line 13; the save drops it", kByForm,
       "the text after line 13 was dropped"}}},
    {"ctrl_z_with_text_after",
     configBytes(sampleLines(1, 11)) + "\x1a" + "12\r\n13\r\n",
     {{"line 12: a Ctrl-Z ends the data; the form ignores the text after it and the save drops "
       "it",
       kByTemplate, "the Ctrl-Z in line 12 and the text after it were dropped"},
      {"the file has 11 lines; the save writes 13"}}},
    {"ctrl_z_early", kClean.substr(0, 9) + "\x1a" + kClean.substr(9),
     plus({{"line 2: a Ctrl-Z ends the data; the form ignores the text after it and the save "
            "drops it",
            kByTemplate, "the Ctrl-Z in line 2 and the text after it were dropped"},
           {"the file has 1 line; the save writes 13"}},
          kEmptyFields)},
    {"ctrl_z_ending_line_13",
     kClean.substr(0, kClean.size() - 2) + "\x1a",
     {{"line 13: a Ctrl-Z ends the data; the save drops it", kByForm,
       "the Ctrl-Z in line 13 was dropped"}}},
    {"line_13_ends_in_cr_then_text",
     kClean.substr(0, kClean.size() - 1) + "x",
     {{"line 13 ends in CR only (1 line in all); the save writes CR LF", kByForm,
       "the CR line ends became CR LF (line 13 first, 1 line in all)"},
      {"there is text after line 13; the save drops it", kByForm,
       "the text after line 13 was dropped"}}},
    {"too_long_a_line",
     configBytes(sampleWith(11, std::string(setup::kMaxConfigValue + 1, 'x'))),
     {{"line 11 is longer than 32766 bytes; the form leaves it and every later line empty",
       kByTemplate, "line 11, longer than 32766 bytes, and every later line became empty"},
      {"the file has 10 lines; the save writes 13"}}},
    {"the_longest_line", configBytes(sampleWith(11, std::string(setup::kMaxConfigValue, 'x'))), {}},
    {"empty_file", "",
     plus({{"the file holds no line; the save writes 13"},
           {"field 1, Primary Telco Number: \"\" is shorter than 7 characters"}},
          kEmptyFields)},
    {"port_3",
     configBytes(sampleWith(4, "3")),
     {{"field 4, Modem Port (1 or 2): \"3\" is not 1 or 2"}}},
    {"port_longer_than_its_band_checked_whole",
     configBytes(sampleWith(4, "12")),
     {{"field 4, Modem Port (1 or 2): \"12\" is not 1 or 2"}}},
    {"six_digit_number",
     configBytes(sampleWith(1, "555123")),
     {{"field 1, Primary Telco Number: \"555123\" is shorter than 7 characters"}}},
    {"leading_blanks_count", configBytes(sampleWith(1, "      1")), {}},
    {"blanks_after_a_short_number",
     configBytes(sampleWith(1, "55512  ")),
     {{"field 1, Primary Telco Number: \"55512\" is shorter than 7 characters"}}},
    {"terminal_id_of_11",
     configBytes(sampleWith(8, "TERMINAL001")),
     {{"field 8, Terminal ID: \"TERMINAL001\" is shorter than 12 characters"}}},
    {"lower_case_switch",
     configBytes(sampleWith(6, "y")),
     {{"field 6, Audio Monitor (Y/N): \"y\" is not N, Y or T (capital letters only)"}}},
    {"lower_case_y",
     configBytes(sampleWith(7, "y")),
     {{"field 7, Video Call Progress Monitor (Y/N): \"y\" is not N or Y (capital letters "
       "only)"}}},
    {"speed_600",
     configBytes(sampleWith(5, "600")),
     {{"field 5, Modem Speed (300 or 2400) baud: \"600\" is not 300, 1200 or 2400"}}},
    {"speed_with_a_leading_blank",
     configBytes(sampleWith(5, " 300")),
     {{"field 5, Modem Speed (300 or 2400) baud: \" 300\" has blanks around it; the form stores "
       "\"300\""}}},
    {"trailing_blanks",
     configBytes(sampleWith(2, "5559876  ")),
     {{"field 2, Secondary Telco Number: \"5559876  \" ends in blanks; the form removes them"}}},
    {"trailing_blanks_in_a_path",
     configBytes(sampleWith(11, "C:\\R.DAT ")),
     {{"field 11, Response File Pathname: \"C:\\\\R.DAT \" ends in blanks; the form removes "
       "them"}}},
    {"trailing_blanks_on_a_hidden_line", configBytes(sampleWith(12, "x  ")), {}},
    {"a_long_value_quoted_short",
     configBytes(sampleWith(3, std::string(50, 'A') + " ")),
     {{"field 3, Tertiary Telco Number: \"" + std::string(40, 'A') +
       "\"... ends in blanks; the form removes them"}}},
    {"control_bytes_as_escapes",
     configBytes(sampleWith(7, "\x1b\x7f")),
     {{"field 7, Video Call Progress Monitor (Y/N): \"\\u001b\\u007f\" is not N or Y"}}},
    {"cr_only_text_after_and_a_refused_field",
     joined(sampleWith(8, "SHORT"), "\r") + "more",
     {{"the lines end in CR only; the save writes CR LF", kByForm, "the CR line ends became CR LF"},
      {"there is text after line 13; the save drops it", kByForm,
       "the text after line 13 was dropped"},
      {"field 8, Terminal ID: \"SHORT\" is shorter than 12 characters"}}},
    {"several_together",
     joined(sampleWith(4, "3"), "\r").substr(0, 60) + std::string("\0", 1) + "\x1a",
     {{"the lines end in CR only; the save writes CR LF", kByForm, "the CR line ends became CR LF"},
      {"line 10 holds a NUL byte; the form drops NUL bytes", kByForm,
       "the NUL bytes were dropped (line 10 first)"},
      {"line 10: a Ctrl-Z ends the data; the save drops it", kByForm,
       "the Ctrl-Z in line 10 was dropped"},
      {"the file has 10 lines; the save writes 13"},
      {"field 4, Modem Port (1 or 2): \"3\" is not 1 or 2"}}},
};

}  // namespace config_file_cases
