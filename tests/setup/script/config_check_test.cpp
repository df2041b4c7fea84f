// The check for scripts against the form itself: a table of files with the findings each gives,
// the load's report the same however the bytes arrive, and, for many files, the agreement that
// matters: no finding exactly when the form, walked with Enter through fields 1 to 11 and left
// with Esc, rings no bell and writes the file back byte for byte.

#include "setup/script/config_check.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/form/program.h"
#include "testkit/fixtures.h"
#include "testkit/scratch_dir.h"
#include "tests/setup/form/app_test_support.h"

using namespace setup;

namespace {

using testkit::configBytes;
using testkit::joined;
using testkit::sampleLines;
using testkit::sampleValues;
using testkit::sampleWith;

// The findings for the empty values of fields that must hold something.
const std::vector<std::string> kEmptyFieldFindings = {
    "field 4, Modem Port (1 or 2): \"\" is not 1 or 2",
    "field 5, Modem Speed (300 or 2400) baud: \"\" is not 300, 1200 or 2400",
    "field 6, Audio Monitor (Y/N): \"\" is not N, Y or T",
    "field 7, Video Call Progress Monitor (Y/N): \"\" is not N or Y",
    "field 8, Terminal ID: \"\" is shorter than 12 characters",
    "field 9, Display Transactions (Y/N): \"\" is not N or Y"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct CheckCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> findings;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> findingsOf(const std::string& bytes) {
  LoadReport report;
  const ConfigRecord record = parseConfigBytes(bytes, &report);
  return configFindings(record, report);
}

const std::string kClean = configBytes(sampleValues());

const CheckCase kCases[] = {
    {"clean", kClean, {}},
    {"clean_with_lf_inside_a_line", configBytes(sampleWith(10, "C:\\A\nB\n\rC")), {}},
    {"lf_only", joined(sampleValues(), "\n"),
     plus({"the lines end in LF only; the form reads the whole file as field 1"},
          kEmptyFieldFindings)},
    {"cr_only", joined(sampleValues(), "\r"), {"the lines end in CR only; the save writes CR LF"}},
    {"one_line_cr_only",
     configBytes({"5551234", "5559876"}) + "\r" + configBytes(sampleLines(4, 13)),
     {"line 3 ends in CR only (1 line in all); the save writes CR LF"}},
    {"last_line_without_its_end",
     kClean.substr(0, kClean.size() - 2),
     {"line 13 has no line end; the save adds CR LF"}},
    {"twelve_lines",
     configBytes(sampleLines(1, 12)),
     {"the file has 12 lines; the save writes 13"}},
    {"fourteen_lines", kClean + "line 14\r\n", {"there is text after line 13; the save drops it"}},
    {"an_empty_line_14", kClean + "\r\n", {"there is text after line 13; the save drops it"}},
    {"nul_bytes",
     configBytes(sampleWith(2, std::string("555\0"
                                           "9876",
                                           8))),
     {"line 2 holds a NUL byte; the form drops NUL bytes"}},
    {"ctrl_z_at_the_end", kClean + "\x1a", {"there is text after line 13; the save drops it"}},
    {"ctrl_z_with_text_after",
     configBytes(sampleLines(1, 11)) + "\x1a" + "12\r\n13\r\n",
     {"line 12: a Ctrl-Z ends the data; the form ignores the text after it and the save drops it",
      "the file has 11 lines; the save writes 13"}},
    {"ctrl_z_ending_line_13",
     kClean.substr(0, kClean.size() - 2) + "\x1a",
     {"line 13: a Ctrl-Z ends the data; the save drops it"}},
    {"line_13_ends_in_cr_then_text",
     kClean.substr(0, kClean.size() - 1) + "x",
     {"line 13 ends in CR only (1 line in all); the save writes CR LF",
      "there is text after line 13; the save drops it"}},
    {"too_long_a_line",
     configBytes(sampleWith(11, std::string(kMaxConfigValue + 1, 'x'))),
     {"line 11 is longer than 32766 bytes; the form leaves it and every later line empty",
      "the file has 10 lines; the save writes 13"}},
    {"the_longest_line", configBytes(sampleWith(11, std::string(kMaxConfigValue, 'x'))), {}},
    {"empty_file", "",
     plus({"the file holds no line; the save writes 13"},
          plus({"field 1, Primary Telco Number: \"\" is shorter than 7 characters"},
               kEmptyFieldFindings))},
    {"port_3",
     configBytes(sampleWith(4, "3")),
     {"field 4, Modem Port (1 or 2): \"3\" is not 1 or 2"}},
    {"port_longer_than_its_band_checked_whole",
     configBytes(sampleWith(4, "12")),
     {"field 4, Modem Port (1 or 2): \"12\" is not 1 or 2"}},
    {"six_digit_number",
     configBytes(sampleWith(1, "555123")),
     {"field 1, Primary Telco Number: \"555123\" is shorter than 7 characters"}},
    {"leading_blanks_count", configBytes(sampleWith(1, "      1")), {}},
    {"blanks_after_a_short_number",
     configBytes(sampleWith(1, "55512  ")),
     {"field 1, Primary Telco Number: \"55512\" is shorter than 7 characters"}},
    {"terminal_id_of_11",
     configBytes(sampleWith(8, "TERMINAL001")),
     {"field 8, Terminal ID: \"TERMINAL001\" is shorter than 12 characters"}},
    {"lower_case_switch",
     configBytes(sampleWith(6, "y")),
     {"field 6, Audio Monitor (Y/N): \"y\" is not N, Y or T (capital letters only)"}},
    {"speed_600",
     configBytes(sampleWith(5, "600")),
     {"field 5, Modem Speed (300 or 2400) baud: \"600\" is not 300, 1200 or 2400"}},
    {"speed_with_a_leading_blank",
     configBytes(sampleWith(5, " 300")),
     {"field 5, Modem Speed (300 or 2400) baud: \" 300\" has blanks around it; the form stores "
      "\"300\""}},
    {"trailing_blanks",
     configBytes(sampleWith(2, "5559876  ")),
     {"field 2, Secondary Telco Number: \"5559876  \" ends in blanks; the form removes them"}},
    {"trailing_blanks_on_a_hidden_line", configBytes(sampleWith(12, "x  ")), {}},
    {"a_long_value_quoted_short",
     configBytes(sampleWith(3, std::string(50, 'A') + " ")),
     {"field 3, Tertiary Telco Number: \"" + std::string(40, 'A') +
      "\"... ends in blanks; the form removes them"}},
    {"control_bytes_as_escapes",
     configBytes(sampleWith(7, "\x1b\x7f")),
     {"field 7, Video Call Progress Monitor (Y/N): \"\\u001b\\u007f\" is not N or Y"}},
    {"several_together",
     joined(sampleWith(4, "3"), "\r").substr(0, 60) + std::string("\0", 1) + "\x1a",
     {}},  // filled in by the test: only its count is fixed
};

class CheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, GivesExactlyItsFindings) {
  const CheckCase& c = GetParam();
  if (std::string(c.name) == "several_together") {
    // CR-only ends, a NUL, a Ctrl-Z, too few lines and refused fields: each once, in that order.
    const std::vector<std::string> f = findingsOf(c.bytes);
    ASSERT_GE(f.size(), 5u);
    EXPECT_EQ(f[0], "the lines end in CR only; the save writes CR LF");
    EXPECT_TRUE(f[1].ends_with("holds a NUL byte; the form drops NUL bytes")) << f[1];
    EXPECT_TRUE(f[2].ends_with(": a Ctrl-Z ends the data; the save drops it")) << f[2];
    EXPECT_TRUE(f[3].starts_with("the file has ")) << f[3];
    EXPECT_NE(std::find(f.begin(), f.end(), "field 4, Modem Port (1 or 2): \"3\" is not 1 or 2"),
              f.end());
    return;
  }
  EXPECT_EQ(findingsOf(c.bytes), c.findings);
}

INSTANTIATE_TEST_SUITE_P(Check, CheckTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.name);
                         });

// The report is the parser's, not the chunks': fed a byte at a time it is the same, and the
// values are those of a load without a report.
TEST_P(CheckTable, TheReportIsTheSameHoweverTheBytesArrive) {
  const std::string& bytes = GetParam().bytes;
  LoadReport whole;
  const ConfigRecord wholeRecord = parseConfigBytes(bytes, &whole);
  EXPECT_EQ(wholeRecord, parseConfigBytes(bytes));

  ConfigRecord record;
  LoadReport split;
  ConfigParser parser(record, &split);
  bool wanted = true;
  for (std::size_t i = 0; i < bytes.size() && wanted; ++i) wanted = parser.feed(bytes.substr(i, 1));
  if (wanted) parser.finish();
  EXPECT_EQ(record, wholeRecord);
  EXPECT_EQ(split, whole);
}

// Through a real file: the loader's report is the parser's, and a missing file, a directory and
// a file that cannot be opened each give their one finding.
TEST_P(CheckTable, TheFileGivesTheSameFindingsAsItsBytes) {
  testkit::ScratchDir dir;
  ASSERT_TRUE(testkit::writeFile(dir / "any.name", GetParam().bytes));
  ConfigRecord record;
  LoadReport report;
  loadConfig(record, dir / "any.name", &report);
  EXPECT_EQ(configFindings(record, report), findingsOf(GetParam().bytes));
}

TEST(Check, AFileThatCannotBeReadIsTheOneFinding) {
  testkit::ScratchDir dir;
  ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
  const auto findingsAt = [](const std::string& path) {
    ConfigRecord record;
    LoadReport report;
    loadConfig(record, path, &report);
    return configFindings(record, report);
  };
  EXPECT_EQ(findingsAt(dir / "missing"),
            std::vector<std::string>{"cannot be read: No such file or directory"});
  EXPECT_EQ(findingsAt(dir / "config"),
            std::vector<std::string>{"is not a regular file; the form reads it as empty"});
  EXPECT_EQ(findingsAt(dir / "config/"),
            std::vector<std::string>{"cannot be read: Is a directory"});
  ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
  EXPECT_EQ(findingsAt(dir / "loop"),
            std::vector<std::string>{"cannot be read: Too many levels of symbolic links"});
}

// A file of random lines built from the pieces the findings are about.
std::string randomFile(std::mt19937& rng) {
  const std::vector<std::string> sample = sampleValues();
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> oddValues = {
      "",   "3",   " 300", "300 ",         "y",    "T",     "12",
      "  ", "600", "1200", "\x01\x7f\xe1", "A\nB", "A\n\rB"};
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n",
                                         "\r\n", "\r",   "\n",   "",     "\n\r"};
  std::string bytes;
  const int lines = 10 + pick(6);
  for (int n = 1; n <= lines; ++n) {
    std::string value = n <= 13 ? sample[static_cast<std::size_t>(n - 1)] : "extra";
    if (pick(12) == 0)
      value = oddValues[static_cast<std::size_t>(pick(static_cast<int>(oddValues.size())))];
    if (pick(30) == 0)
      value.insert(value.begin() + static_cast<std::ptrdiff_t>(value.size() / 2), '\0');
    if (pick(40) == 0) value += '\x1a';
    const bool clean = pick(12) != 0;  // most lines keep CR LF
    bytes += value;
    bytes += clean ? "\r\n" : ends[static_cast<std::size_t>(pick(static_cast<int>(ends.size())))];
  }
  if (pick(8) == 0) bytes.resize(bytes.size() - static_cast<std::size_t>(pick(3)));
  return bytes;
}

// The form in-process on `bytes`: Enter on each field 1 to 11, then Esc.
struct FormWalk {
  int bells = 0;
  std::string saved;
};

FormWalk walkTheForm(const std::string& bytes) {
  testkit::ScratchDir dir;
  testkit::writeFile(dir / "config", bytes);
  RecordingBackend keyboard(keys::cat({keys::times(11, keys::enter), {keys::esc}}));
  console::TextConsole console(keyboard);
  runSetup(console, dir / "config");
  return {keyboard.bells(), testkit::readFile(dir / "config")};
}

TEST(Check, NoFindingExactlyWhenTheFormAcceptsEveryFieldAndWritesTheSameBytes) {
  std::mt19937 rng(20261221);
  int clean = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string bytes =
        i < static_cast<int>(std::size(kCases)) ? kCases[i].bytes : randomFile(rng);
    if (bytes.size() > 4096) continue;  // the long lines are the table's
    const std::vector<std::string> findings = findingsOf(bytes);
    const FormWalk walk = walkTheForm(bytes);
    const bool formAgrees = walk.bells == 0 && walk.saved == bytes;
    ASSERT_EQ(findings.empty(), formAgrees)
        << testing::PrintToString(bytes) << "\nbells " << walk.bells << ", saved "
        << testing::PrintToString(walk.saved) << "\nfindings: " << testing::PrintToString(findings);
    // A field refused by the check is one the form rings at; a value it would change is not.
    bool refused = false;
    for (const std::string& f : findings) {
      refused = refused || (f.starts_with("field ") && !f.ends_with("; the form removes them") &&
                            f.find("; the form stores ") == std::string::npos);
    }
    EXPECT_EQ(refused, walk.bells > 0) << testing::PrintToString(bytes);
    clean += findings.empty();
  }
  EXPECT_GT(clean, 20);  // the random files reach both answers
}

// A file the form saved passes the check, whatever it started from.
TEST(Check, AFileTheFormSavedHasNoFinding) {
  std::mt19937 rng(7);
  for (int i = 0; i < 100; ++i) {
    const FormWalk walk = walkTheForm(randomFile(rng));
    if (walk.bells > 0) continue;  // held on a refused field: the walk is not what is meant
    EXPECT_EQ(findingsOf(walk.saved), std::vector<std::string>{})
        << testing::PrintToString(walk.saved);
  }
}

}  // namespace
