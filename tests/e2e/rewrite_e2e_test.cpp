// --set --rewrite through the built program: every file of the check's table written anew from
// what the form loads, each loss told on its own line, then the values named; the dry run saying
// the same and writing nothing; a sound file as --set leaves it; --json with the values before and
// after; a file that cannot be read still refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "setup/config/config_format.h"
#include "setup/script/config_check.h"
#include "tests/e2e/script_run.h"
#include "tests/setup/script/config_file_cases.h"

using namespace testkit;
using config_file_cases::FileCase;
using script_run::codeOf;

namespace {

std::string told(const std::vector<std::string>& drops) {
  std::string err;
  for (const std::string& d : drops) err += "setup: config: rewritten: " + d + "\n";
  return err;
}

class RewriteFile : public testing::TestWithParam<FileCase> {};

TEST_P(RewriteFile, WritesWhatTheFormLoadsThenTheValuesEachLossTold) {
  const FileCase& c = GetParam();
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", c.bytes, 0640));
  const std::string err = told(c.rewriteDrops());
  const bool lossy = !c.rewriteDrops().empty();

  script_run::Untouched file(dir / "config");
  const PlainRun dry =
      script_run::run({"--set", "--rewrite", "-n", "terminal-id=VT-0042-NORTH"}, dir.path());
  file.check();
  EXPECT_EQ(codeOf(dry), 0) << dry.err;
  EXPECT_EQ(dry.err, err);

  const PlainRun r =
      script_run::run({"--set", "--rewrite", "terminal-id=VT-0042-NORTH"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.out, dry.out);
  setup::LoadReport report;
  setup::ConfigRecord expected = setup::parseConfigBytes(c.bytes, &report);
  if (setup::linesEndInLfOnly(report))
    expected = setup::parseConfigBytes(c.bytes, nullptr, setup::LineEnds::LfToo);
  setup::endValuesAtTheirLastLf(expected);
  const bool same = !lossy && expected.terminalId == "VT-0042-NORTH";
  expected.terminalId = "VT-0042-NORTH";
  EXPECT_EQ(r.out, same ? "unchanged\n" : "changed\n");
  if (!same) {
    EXPECT_EQ(readFile(dir / "config"), setup::formatConfigBytes(expected));
  }

  // Mended for good: --set takes it now, and --rewrite has nothing more to drop.
  const PlainRun after = script_run::run({"--set", "--rewrite"}, dir.path());
  EXPECT_EQ(after.err, "");
  EXPECT_EQ(after.out, "unchanged\n");
  EXPECT_EQ(codeOf(script_run::run({"--set", "modem-port=2"}, dir.path())), 0);
}

INSTANTIATE_TEST_SUITE_P(Rewrite, RewriteFile, testing::ValuesIn(config_file_cases::kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

// The ends of a file that the form reads in ways a save would not read back: LF line ends read
// by their lines, a value ending in LF (a last line without CR LF) ended there. Without a value,
// --rewrite only mends.
TEST(Rewrite, MendsWithoutValuesAndSaysWhatWent) {
  ScratchDir dir(0755);
  const std::vector<std::string> values = sampleValues();
  struct Case {
    std::string bytes;
    std::string err;
  };
  const Case cases[] = {
      {joined(values, "\n") + "line 14\n",
       "setup: config: rewritten: the LF line ends became CR LF; field 1 held the whole file\n"
       "setup: config: rewritten: the text after line 13 was dropped\n"},
      {configBytes(sampleLines(1, 10)) + values[10] + "\n",
       "setup: config: rewritten: the LF line ends became CR LF (line 11 first, 1 line in "
       "all)\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(writeFile(dir / "config", c.bytes));
    EXPECT_EQ(codeOf(script_run::run({"--set", "modem-port=1"}, dir.path())), 1)
        << "--set let through a file its save would not read back";
    const PlainRun r = script_run::run({"--rewrite", "--set"}, dir.path());
    EXPECT_EQ(codeOf(r), 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "changed\n");
    std::vector<std::string> kept = values;
    if (c.bytes.find("line 14") == std::string::npos) kept[11] = kept[12] = "";
    EXPECT_EQ(readFile(dir / "config"), configBytes(kept));
  }
}

// What a controller needs from a dry run, as one line of JSON: the path, whether the file is
// there, whether the run changes it, what a rewrite lets go of, the values before and after.
TEST(Rewrite, JsonGivesTheValuesBeforeAndAfterAndWhatGoes) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", "1\r2\r\r1\r2400\rN\rN\rT\rN\rp\rq\r12\r13\r"));
  script_run::Untouched file(dir / "config");
  const PlainRun r =
      script_run::run({"--set", "--rewrite", "--json", "-n", "modem-port=2"}, dir.path());
  file.check();
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "setup: config: rewritten: the CR line ends became CR LF\n");
  const std::string values =
      R"("primary-number":"1","secondary-number":"2","tertiary-number":"",)"
      R"("modem-port":"@","modem-speed":"2400","audio-monitor":"N",)"
      R"("call-progress-monitor":"N","terminal-id":"T","display-transactions":"N",)"
      R"("inquiry-path":"p","response-path":"q","line-12":"12","line-13":"13"})";
  const auto with = [&](const char* port) {
    std::string v = "{" + values;
    v.replace(v.find('@'), 1, port);
    return v;
  };
  EXPECT_EQ(r.out, R"({"path":"config","exists":true,"changed":true,)"
                   R"("rewritten":["the CR line ends became CR LF"],"before":)" +
                       with("1") + R"(,"after":)" + with("2") + "}\n");

  // A sound file unchanged, and a missing one, which the run would make.
  ASSERT_TRUE(writeFile(dir / "sound", configBytes(sampleValues())));
  const PlainRun sound =
      script_run::run({"--set", "--json", "-f", "sound", "modem-port=1"}, dir.path());
  EXPECT_NE(sound.out.find(R"("changed":false,"rewritten":[],)"), std::string::npos) << sound.out;
  EXPECT_EQ(sound.err, "");
  const PlainRun missing =
      script_run::run({"--set", "--json", "-n", "-f", "new", "modem-port=1"}, dir.path());
  EXPECT_EQ(missing.out.rfind(R"({"path":"new","exists":false,"changed":true,)", 0), 0u)
      << missing.out;
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"config", "sound"}));
}

// Nothing that cannot be read is rewritten: the save would lose what it never saw.
TEST(Rewrite, AFileThatCannotBeReadIsStillRefused) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), 0));
  const script_run::AsNobody nobody;
  const PlainRun r = nobody.run({"--set", "--rewrite", "modem-port=2"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "setup: config: cannot be read: Permission denied; nothing is changed\n");
  // Readable again, so that a test that is not root can look at it too.
  ASSERT_EQ(::chmod((dir / "config").c_str(), 0644), 0);
  EXPECT_EQ(readFile(dir / "config"), configBytes(sampleValues()));

  // One that may be read but not written: the failed save is all it says, no loss claimed.
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0755), 0);
  ASSERT_TRUE(writeFile(dir / "ro/config", joined(sampleValues(), "\n"), 0444));
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  for (const bool dry : {false, true}) {
    std::vector<std::string> args = {"--set", "--rewrite", "-f", "ro/config"};
    if (dry) args.emplace_back("-n");
    const PlainRun ro = nobody.run(args, dir.path());
    EXPECT_EQ(codeOf(ro), 1);
    EXPECT_EQ(ro.out, "");
    EXPECT_EQ(ro.err, "setup: ro/config: cannot be saved: Permission denied; it is as it was\n");
  }
  EXPECT_EQ(readFile(dir / "ro/config"), joined(sampleValues(), "\n"));
}

}  // namespace
