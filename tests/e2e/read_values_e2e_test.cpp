// --get and --print through the built program: every byte a value can hold comes back exactly
// from the JSON (read by Python's own JSON and code page 437), --get shows each as the form does,
// a missing file reads as empty and one that cannot be read is an error.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "setup/fields/field_names.h"
#include "tests/e2e/script_run.h"

using namespace testkit;
using script_run::codeOf;

namespace {

// Every byte a line can hold: all but NUL (dropped), CR (ends the line) and Ctrl-Z (ends the
// data), spread over the thirteen lines, 20 to a line.
std::vector<std::string> everyByte() {
  std::vector<std::string> values(13);
  int n = 0;
  for (int b = 1; b < 256; ++b) {
    if (b == 13 || b == 26) continue;
    values[static_cast<std::size_t>(n++ / 20)] += static_cast<char>(b);
  }
  return values;
}

std::string hexOf(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  return hex;
}

TEST(ReadValues, PrintGivesJsonFromWhichEveryByteComesBack) {
  ScratchDir dir(0755);
  const std::vector<std::string> values = everyByte();
  ASSERT_TRUE(writeFile(dir / "config", configBytes(values)));
  script_run::Untouched file(dir / "config");
  const PlainRun r = script_run::run({"--print"}, dir.path());
  ASSERT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "");
  file.check();
  ASSERT_TRUE(writeFile(dir / "printed.json", r.out));
  // The names in file order, each value's bytes in hex, one line each.
  const PlainRun py = script_run::run({"-c",
                                       "import json,sys\n"
                                       "d = json.load(open(sys.argv[1]), object_pairs_hook=list)\n"
                                       "for k, v in d: print(k, v.encode('cp437').hex())\n",
                                       dir / "printed.json"},
                                      dir.path(), {}, "/usr/bin/python3");
  ASSERT_EQ(codeOf(py), 0) << py.err << r.out;
  std::string expected;
  for (int n = 1; n <= 13; ++n) {
    expected += std::string(setup::kLineNames[static_cast<std::size_t>(n - 1)]) + " " +
                hexOf(values[static_cast<std::size_t>(n - 1)]) + "\n";
  }
  EXPECT_EQ(py.out, expected);
}

TEST(ReadValues, GetShowsEachByteAsTheFormDoes) {
  ScratchDir dir(0755);
  const std::vector<std::string> values = everyByte();
  ASSERT_TRUE(writeFile(dir / "config", configBytes(values)));
  for (int n = 1; n <= 13; ++n) {
    const std::string name(setup::kLineNames[static_cast<std::size_t>(n - 1)]);
    const PlainRun r = script_run::run({"--get", name}, dir.path());
    ASSERT_EQ(codeOf(r), 0) << r.err;
    std::string shown;
    for (unsigned char c : values[static_cast<std::size_t>(n - 1)])
      charset::appendUtf8(shown, charset::cp437ToUnicode(c));
    EXPECT_EQ(r.out, shown + "\n") << name;
  }
  // The glyphs the form shows for control bytes, and the PC's own characters.
  ASSERT_TRUE(writeFile(dir / "config", configBytes({"\x03\x07\x0a\x1b\x7f\xc4\xe1\xff"})));
  const PlainRun r = script_run::run({"--get=primary-number"}, dir.path());
  EXPECT_EQ(r.out, "♥•◙←⌂─ß\u00a0\n");
}

TEST(ReadValues, AMissingFileReadsAsEmpty) {
  ScratchDir dir(0755);
  PlainRun r = script_run::run({"--get", "modem-port"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "\n");
  r = script_run::run({"--print", "-f", "none"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  std::string json = "{\n";
  for (int n = 1; n <= 13; ++n) {
    json += "  \"" + std::string(setup::kLineNames[static_cast<std::size_t>(n - 1)]) + "\": \"\"";
    json += n < 13 ? ",\n" : "\n";
  }
  EXPECT_EQ(r.out, json + "}\n");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
}

TEST(ReadValues, AFileThatCannotBeReadIsAnError) {
  ScratchDir dir(0755);
  ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
  PlainRun r = script_run::run({"--print"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "setup: config: is not a regular file; the form reads it as empty\n");

  ASSERT_TRUE(writeFile(dir / "closed", configBytes(sampleValues()), 0));
  const script_run::AsNobody nobody;
  r = nobody.run({"--get", "modem-port", "--file=closed"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "setup: closed: cannot be read: Permission denied\n");
}

TEST(ReadValues, AnAnswerThatCannotBeWrittenIsAnError) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues())));
  const PlainRun r = script_run::run({"-c", "exec \"$0\" --print >/dev/full", SETUP_BINARY},
                                     dir.path(), {}, "/bin/sh");
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err, "setup: cannot write to standard output\n");
}

}  // namespace
