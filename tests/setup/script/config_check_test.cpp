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
#include "tests/setup/script/config_file_cases.h"

using namespace setup;

namespace {

using config_file_cases::FileCase;
using config_file_cases::kFileCases;
using testkit::sampleValues;

std::vector<std::string> findingsOf(const std::string& bytes) {
  LoadReport report;
  const ConfigRecord record = parseConfigBytes(bytes, &report);
  return configFindings(record, report);
}

class CheckTable : public testing::TestWithParam<FileCase> {};

TEST_P(CheckTable, GivesExactlyItsFindings) {
  EXPECT_EQ(findingsOf(GetParam().bytes), GetParam().checkLines());
}

// --set refuses exactly the files whose save would lose something, each loss told with its mend.
TEST_P(CheckTable, TheLossesOfASaveAreTheFindingsThatLoseBytes) {
  LoadReport report;
  parseConfigBytes(GetParam().bytes, &report);
  EXPECT_EQ(lossesOfASave(report), GetParam().setRefusals());
}

// --set --rewrite tells each loss as done, in the order --set refuses the file for them.
TEST_P(CheckTable, ARewriteTellsEachLossItLetsGo) {
  LoadReport report;
  parseConfigBytes(GetParam().bytes, &report);
  EXPECT_EQ(dropsOfARewrite(report), GetParam().rewriteDrops());
}

INSTANTIATE_TEST_SUITE_P(Check, CheckTable, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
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
  // Not there yet is a new terminal, not a broken one.
  EXPECT_EQ(findingsAt(dir / "missing"),
            std::vector<std::string>{"there is no file yet; the save makes one"});
  // --set makes a missing file, and changes no other that cannot be read.
  const auto lossesAt = [](const std::string& path) {
    ConfigRecord record;
    LoadReport report;
    loadConfig(record, path, &report);
    return lossesOfASave(report);
  };
  EXPECT_EQ(lossesAt(dir / "missing"), std::vector<std::string>{});
  EXPECT_EQ(lossesAt(dir / "config"),
            std::vector<std::string>{
                "is not a regular file; the form reads it as empty; nothing is changed"});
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
        i < static_cast<int>(std::size(kFileCases)) ? kFileCases[i].bytes : randomFile(rng);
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

// --set lets a file through only where the save of its values writes the file's own bytes and at
// most adds to them (lines, the last line's end). It refuses every other file, and three more that
// the save only adds to: lines in LF only, whose values are misread as one, a lone CR ending the
// data, a line end other than CR LF, and a value ending in LF, whose line the CR LF after it would
// not end.
TEST(Check, ASaveLosesNoByteOfAFileSetLetsThrough) {
  std::mt19937 rng(20270102);
  int letThrough = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string bytes =
        i < static_cast<int>(std::size(kFileCases)) ? kFileCases[i].bytes : randomFile(rng);
    LoadReport report;
    const ConfigRecord record = parseConfigBytes(bytes, &report);
    const std::vector<std::string> losses = lossesOfASave(report);
    const bool onlyAdds = formatConfigBytes(record).starts_with(bytes);
    bool aLineEnd = false;
    for (const std::string& loss : losses) {
      aLineEnd = aLineEnd || loss.find(" in LF only;") != std::string::npos ||
                 loss.find(" ends in LF (") != std::string::npos ||
                 loss.find(" in CR only") != std::string::npos;
    }
    if (losses.empty()) {
      EXPECT_TRUE(onlyAdds) << "let through, but the save changes "
                            << testing::PrintToString(bytes);
    } else {
      EXPECT_TRUE(!onlyAdds || aLineEnd)
          << "refused, though the save only adds to " << testing::PrintToString(bytes)
          << "\nlosses: " << testing::PrintToString(losses);
    }
    letThrough += losses.empty();
  }
  EXPECT_GT(letThrough, 100);  // the random files reach both answers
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

// A value that ends in LF (here a last line without CR LF) does not read back once saved: the CR
// LF after it reads as a CR kept and one more LF. --set refuses the file; --rewrite ends the
// value at that LF. (Not a row of the table: the form's own save writes such a value as it is.)
TEST(Check, AValueThatEndsInLfIsALoss) {
  const std::string bytes =
      testkit::configBytes(testkit::sampleLines(1, 10)) + "C:\\VORN\\RESPONSE.DAT\n";
  LoadReport report;
  const ConfigRecord record = parseConfigBytes(bytes, &report);
  const std::string finding =
      "line 11 ends in LF (1 line in all); the CR LF the save adds would not end it";
  EXPECT_EQ(configFindings(record, report),
            (std::vector<std::string>{finding, "line 11 has no line end; the save adds CR LF",
                                      "the file has 11 lines; the save writes 13"}));
  EXPECT_EQ(lossesOfASave(report), std::vector<std::string>{finding + "; nothing is changed: " +
                                                            config_file_cases::kByTemplate});
  EXPECT_EQ(
      dropsOfARewrite(report),
      std::vector<std::string>{"the LF line ends became CR LF (line 11 first, 1 line in all)"});
  ConfigRecord mended = record;
  endValuesAtTheirLastLf(mended);
  EXPECT_EQ(mended.responsePath, "C:\\VORN\\RESPONSE.DAT");
  EXPECT_EQ(parseConfigBytes(formatConfigBytes(mended)), mended);
  EXPECT_NE(parseConfigBytes(formatConfigBytes(record)), record);
}

// What a rewrite writes (the values as it reads them, a file of LF line ends by its lines) is a
// file --set then takes as it is, which reads back as written: one rewrite mends it for good.
TEST(Check, ARewrittenFileIsMendedForGood) {
  std::mt19937 rng(20270105);
  for (int i = 0; i < 2000; ++i) {
    const std::string bytes =
        i < static_cast<int>(std::size(kFileCases)) ? kFileCases[i].bytes : randomFile(rng);
    LoadReport report;
    ConfigRecord record = parseConfigBytes(bytes, &report);
    if (linesEndInLfOnly(report)) record = parseConfigBytes(bytes, nullptr, LineEnds::LfToo);
    endValuesAtTheirLastLf(record);
    const std::string written = formatConfigBytes(record);
    LoadReport again;
    EXPECT_EQ(parseConfigBytes(written, &again), record) << testing::PrintToString(bytes);
    EXPECT_EQ(lossesOfASave(again), std::vector<std::string>{}) << testing::PrintToString(bytes);
  }
}

}  // namespace
