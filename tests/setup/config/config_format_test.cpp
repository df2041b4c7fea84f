// The configuration file byte by byte: what each kind of content loads as, what the save then
// writes, and that the parser gives the same whichever way the bytes are split.

#include "setup/config/config_format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;

namespace {

using testkit::emptyLines;
using testkit::recordOf;

struct FormatCase {
  const char* name;
  std::string in;                   // the file's bytes
  std::vector<std::string> values;  // the first values loaded; the rest are empty
  std::string saved;                // what a save of the loaded values writes
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

std::string bytes(const char* s, std::size_t n) {
  return std::string(s, n);
}
std::string x(std::size_t n) {
  return std::string(n, 'x');
}
// n payload bytes with a NUL after every one of them
std::string xWithNuls(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += std::string("x\0", 2);
  return s;
}

std::string thirteenLines() {
  std::string s;
  for (int n = 1; n <= 13; ++n) s += "value " + std::to_string(n) + "\r\n";
  return s;
}
std::vector<std::string> thirteenValues() {
  std::vector<std::string> v;
  for (int n = 1; n <= 13; ++n) v.push_back("value " + std::to_string(n));
  return v;
}

const std::vector<FormatCase>& cases() {
  static const std::vector<FormatCase> all = {
      {"Empty", "", {}, emptyLines(13)},
      {"CtrlZFirst",
       "\x1a"
       "abc\r\n",
       {},
       emptyLines(13)},
      {"FiveLines",
       "1\r\n2\r\n3\r\n4\r\n5\r\n",
       {"1", "2", "3", "4", "5"},
       "1\r\n2\r\n3\r\n4\r\n5\r\n" + emptyLines(8)},
      {"FiveLinesLastUnended",
       "1\r\n2\r\n3\r\n4\r\n5",
       {"1", "2", "3", "4", "5"},
       "1\r\n2\r\n3\r\n4\r\n5\r\n" + emptyLines(8)},
      {"CleanThirteenLinesRoundTrip", thirteenLines(), thirteenValues(), thirteenLines()},
      {"LinesAfterThirteenthDropped", thirteenLines() + "14\r\n15\r\n", thirteenValues(),
       thirteenLines()},
      {"ThirteenthEndedByCrAlone", thirteenLines().substr(0, thirteenLines().size() - 1) + "\n14",
       thirteenValues(), thirteenLines()},
      {"PunctuationAndBlanksKept",
       " a, \"b\"\t \r\n\t'c';\r\n",
       {" a, \"b\"\t ", "\t'c';"},
       " a, \"b\"\t \r\n\t'c';\r\n" + emptyLines(11)},
      {"EmptyLines", "\r\n\r\nthird\r\n", {"", "", "third"}, "\r\n\r\nthird\r\n" + emptyLines(10)},
      {"CrAloneEndsLines", "a\rb\rc", {"a", "b", "c"}, "a\r\nb\r\nc\r\n" + emptyLines(10)},
      {"CrCrLf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n" + emptyLines(10)},
      {"LfAloneIsPartOfValue", "a\nb\nc\n", {"a\nb\nc\n"}, "a\nb\nc\n\r\n" + emptyLines(12)},
      {"LfLfCrAppendsCr", "a\n\n\rb\r\nz", {"a\n\n\rb", "z"}, "a\n\n\rb\r\nz\r\n" + emptyLines(11)},
      {"LfCrCrEndsAtSecondCr", "a\n\r\rb\r\n", {"a\n\r", "b"}, "a\n\r\r\nb\r\n" + emptyLines(11)},
      {"LfCrLfKeepsAll", "a\n\r\nb", {"a\n\r\nb"}, "a\n\r\nb\r\n" + emptyLines(12)},
      // The byte directly after the LF is the NUL, so the CR ends the line.
      {"LfNulCrEndsLine", bytes("a\n\0\rb", 5), {"a\n", "b"}, "a\n\r\nb\r\n" + emptyLines(11)},
      {"NulsDropped",
       bytes("a\0b\r\n\0\r\n\0c\0", 11),
       {"ab", "", "c"},
       "ab\r\n\r\nc\r\n" + emptyLines(10)},
      {"OnlyNulsThenEnd", bytes("\0\0", 2), {""}, emptyLines(13)},
      {"BytesAfterCtrlZIgnored",
       "a\r\nb\x1a"
       "c\r\nd\r\n",
       {"a", "b"},
       "a\r\nb\r\n" + emptyLines(11)},
      {"CtrlZAfterCr", "a\r\x1a\nb", {"a"}, "a\r\n" + emptyLines(12)},
      {"CtrlZAfterLf", "a\n\x1a\rb", {"a\n"}, "a\n\r\n" + emptyLines(12)},
      {"BytesAbove7FKept",
       "\x80\xb3\xc4\xff\r\n\xe9t\xe9",
       {"\x80\xb3\xc4\xff", "\xe9t\xe9"},
       "\x80\xb3\xc4\xff\r\n\xe9t\xe9\r\n" + emptyLines(11)},
      {"LongestValue",
       x(32766) + "\r\nnext",
       {x(32766), "next"},
       x(32766) + "\r\nnext\r\n" + emptyLines(11)},
      {"LongestValueUnended", x(32766), {x(32766)}, x(32766) + emptyLines(13)},
      {"OneByteTooLongFailsAllLater", x(32767) + "\r\nnext\r\n", {}, emptyLines(13)},
      {"TooLongThirdLine",
       "a\r\nb\r\n" + x(32767) + "\r\nd\r\n",
       {"a", "b"},
       "a\r\nb\r\n" + emptyLines(11)},
      {"NulsNotCounted",
       xWithNuls(32766) + "\r\nnext",
       {x(32766), "next"},
       x(32766) + "\r\nnext\r\n" + emptyLines(11)},
      {"NulsNotCountedTooLong", xWithNuls(32767) + "\r\nnext", {}, emptyLines(13)},
      {"LfAtLimit", x(32765) + "\n", {x(32765) + "\n"}, x(32765) + "\n\r\n" + emptyLines(12)},
      {"LfCrPastLimit", x(32765) + "\n\r\r\nnext", {}, emptyLines(13)},
  };
  return all;
}

class ConfigFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ConfigFormatTest, LoadsAndSavesThroughTheFile) {
  const FormatCase& c = GetParam();
  testkit::ScratchDir dir;
  config_test::writeFile(dir / "config", c.in);

  ConfigRecord loaded;
  loadConfig(loaded, dir / "config");
  EXPECT_EQ(loaded, recordOf(c.values));

  ASSERT_TRUE(saveConfig(loaded, dir / "config"));
  EXPECT_EQ(testkit::readFile(dir / "config"), c.saved);
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
}

TEST_P(ConfigFormatTest, ParserIgnoresHowTheBytesAreSplit) {
  const FormatCase& c = GetParam();
  const ConfigRecord expected = recordOf(c.values);
  EXPECT_EQ(parseConfigBytes(c.in), expected);
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
    ConfigRecord record;
    ConfigParser parser(record);
    bool wanted = true;
    for (std::size_t at = 0; wanted && at < c.in.size(); at += chunk) {
      wanted = parser.feed(std::string_view(c.in).substr(at, chunk));
    }
    if (wanted) parser.finish();
    EXPECT_TRUE(parser.done());
    EXPECT_EQ(record, expected) << "chunks of " << chunk;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFormatTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigParserTest, WantsNothingAfterTheThirteenthLine) {
  ConfigRecord record;
  ConfigParser parser(record);
  EXPECT_FALSE(parser.feed(thirteenLines()));
  EXPECT_TRUE(parser.done());
  EXPECT_FALSE(parser.feed("more\r\n"));
  EXPECT_EQ(record, recordOf(thirteenValues()));
}

TEST(ConfigParserTest, FailedLineLeavesCallersValuesAlone) {
  ConfigRecord record = recordOf({"old 1", "old 2", "old 3"});
  ConfigParser parser(record);
  EXPECT_FALSE(parser.feed("new 1\r\n" + x(32767)));
  EXPECT_EQ(record, recordOf({"new 1", "old 2", "old 3"}));
}

TEST(ConfigBytesTest, SaveWritesEachValueWithCrLfAndNothingElse) {
  ConfigRecord r = recordOf({"a", "", "long " + x(40000)});
  r.hiddenLine13 = "last";
  EXPECT_EQ(formatConfigBytes(r),
            "a\r\n\r\nlong " + x(40000) + "\r\n" + emptyLines(9) + "last\r\n");
  EXPECT_EQ(formatConfigBytes(ConfigRecord{}).size(), 26u);
}

}  // namespace

namespace {

// Parsed in chunks of `size` bytes, with a report.
ConfigRecord parsedInChunks(const std::string& bytes, std::size_t size, LoadReport& report) {
  ConfigRecord record;
  ConfigParser parser(record, &report);
  bool wanted = true;
  for (std::size_t at = 0; wanted && at < bytes.size(); at += size)
    wanted = parser.feed(std::string_view(bytes).substr(at, size));
  if (wanted) parser.finish();
  return record;
}

// A run of NULs, whatever its length and wherever chunks split it, reads as one NUL: the same
// values and the same report, after a CR, after an LF, at the start, inside a line and at the end.
TEST(ConfigParserTest, ARunOfNulsReadsAsOneNul) {
  const std::vector<std::string> shapes = {
      "@a\r\nb\r\n",
      "a@\r\nb\r\n",
      "a\r@\nb\r\n",
      "a\n@\rb\r\n",
      "a\r\n@",
      "a\rb@\x1a"
      "c",
      std::string(12 * 3, 'x') + "\r\n" + "@",
  };
  for (const std::string& shape : shapes) {
    std::string one = shape;
    one.replace(one.find('@'), 1, std::string(1, '\0'));
    LoadReport oneReport;
    const ConfigRecord oneRecord = parsedInChunks(one, one.size(), oneReport);
    for (const std::size_t run : {2u, 31u, 32u, 33u, 100u, 5000u}) {
      std::string many = shape;
      many.replace(many.find('@'), 1, std::string(run, '\0'));
      for (const std::size_t chunk :
           {std::size_t{1}, std::size_t{7}, std::size_t{64}, many.size()}) {
        SCOPED_TRACE(::testing::Message() << "shape " << testing::PrintToString(shape) << ", "
                                          << run << " NULs, chunks of " << chunk);
        LoadReport report;
        EXPECT_EQ(parsedInChunks(many, chunk, report), oneRecord);
        EXPECT_EQ(report, oneReport);
      }
    }
  }
}

// The rewrite's reading of a file of LF line ends: each LF ends a line as CR LF does, and the
// report sees CR LF ends; a CR LF stays one line end, and the LF that ends line 13 is its end.
TEST(ConfigParserTest, LfTooEndsALineAtEachLf) {
  const std::vector<std::string> values = testkit::sampleValues();
  LoadReport report;
  EXPECT_EQ(parseConfigBytes(testkit::joined(values, "\n"), &report, LineEnds::LfToo),
            testkit::recordOf(values));
  EXPECT_EQ(report.crLfEnds, 13);
  EXPECT_EQ(report.lfBytes, 0);
  EXPECT_FALSE(report.textAfterEnd);
  LoadReport mixed;
  EXPECT_EQ(parseConfigBytes("a\r\nb\n\nc", &mixed, LineEnds::LfToo),
            testkit::recordOf({"a", "b", "", "c"}));
  EXPECT_EQ(mixed.crLfEnds, 3);
  LoadReport more;
  parseConfigBytes(testkit::joined(values, "\n") + "14\n", &more, LineEnds::LfToo);
  EXPECT_TRUE(more.textAfterEnd);
  EXPECT_EQ(more.crLfEnds, 13);
}

}  // namespace
