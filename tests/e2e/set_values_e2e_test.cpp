// --set through the built program: each field's values taken as the form takes typed text (the
// rows of the typed value's unit test), all or nothing, "changed" or "unchanged" (and then the
// file untouched), a file refused whose save would change more than the values (the rows of the
// check's unit test), the dry run and the values after, the form's own save with every property
// kept, runs at the same time that all land, and a file that may not be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "setup/fields/field_names.h"
#include "setup/fields/field_table.h"
#include "testkit/privilege.h"
#include "tests/e2e/script_run.h"
#include "tests/setup/fields/typed_value_cases.h"
#include "tests/setup/script/config_file_cases.h"

using namespace testkit;
using script_run::codeOf;

namespace {

using typed_value_cases::kTypedCases;
using typed_value_cases::Typed;

constexpr const char* k5 = "field 5, Modem Speed (300 or 2400) baud";
constexpr const char* k8 = "field 8, Terminal ID";

// The refusal as standard error gives it for field `title`.
std::string refusal(const std::string& title, const std::string& why) {
  return "setup: config: " + title + ": " + why + "\n";
}

class SetField : public testing::TestWithParam<Typed> {};

TEST_P(SetField, StoresWhatTheFormWouldOrRefusesAndLeavesTheFile) {
  const Typed& c = GetParam();
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), 0640));
  script_run::Untouched before(dir / "config");
  const std::string pair =
      std::string(setup::kLineNames[static_cast<std::size_t>(c.field - 1)]) + "=" + c.utf8;
  const PlainRun r = script_run::run({"--set", pair}, dir.path());
  if (!c.accepted) {
    EXPECT_EQ(codeOf(r), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refusal(setup::fieldTitle(setup::fieldSpec(c.field)), c.result));
    before.check();
    return;
  }
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dir / "config"), configBytes(sampleWith(c.field, c.result)));
  const bool same = sampleValues()[static_cast<std::size_t>(c.field - 1)] == c.result;
  EXPECT_EQ(r.out, same ? "unchanged\n" : "changed\n");
  struct stat now {};
  ASSERT_EQ(::stat((dir / "config").c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"config"});
}

INSTANTIATE_TEST_SUITE_P(Set, SetField, testing::ValuesIn(kTypedCases),
                         [](const testing::TestParamInfo<Typed>& info) {
                           return std::string(info.param.name);
                         });

// The --print output `json` with modem-port's value replaced by `value`.
std::string withModemPort(const std::string& json, const std::string& value) {
  const std::string key = "  \"modem-port\": ";
  const std::size_t at = json.find(key);
  if (at == std::string::npos) return "<no modem-port in " + json + ">";
  const std::size_t end = json.find('\n', at);
  return json.substr(0, at) + key + "\"" + value + "\"," + json.substr(end);
}

// Every file of the check's table: one whose save would change bytes that are not set is
// refused, each loss on its own line, and left as it was, in the dry run as in the real one; any
// other takes the value, and the values after are those before with that one changed.
class SetOnFile : public testing::TestWithParam<config_file_cases::FileCase> {};

TEST_P(SetOnFile, RefusesAFileItsSaveWouldChangeBeyondTheValues) {
  const config_file_cases::FileCase& c = GetParam();
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", c.bytes));
  const std::string before = script_run::run({"--print"}, dir.path()).out;
  script_run::Untouched file(dir / "config");
  const PlainRun dry = script_run::run({"--set", "modem-port=2", "--dry-run"}, dir.path());
  file.check();
  std::string refused;
  for (const std::string& line : c.setRefusals()) refused += "setup: config: " + line + "\n";
  if (!refused.empty()) {
    for (const PlainRun& r :
         {dry, script_run::run({"--print", "--set", "modem-port=2"}, dir.path())}) {
      EXPECT_EQ(codeOf(r), 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, refused);
    }
    file.check();
    return;
  }
  EXPECT_EQ(codeOf(dry), 0) << dry.err;
  EXPECT_EQ(dry.out, "changed\n");
  EXPECT_EQ(dry.err, "");
  const PlainRun r = script_run::run({"--set", "modem-port=2", "--print"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "changed\n" + withModemPort(before, "2"));
  EXPECT_EQ(script_run::run({"--print"}, dir.path()).out, withModemPort(before, "2"));
}

INSTANTIATE_TEST_SUITE_P(Set, SetOnFile, testing::ValuesIn(config_file_cases::kFileCases),
                         [](const testing::TestParamInfo<config_file_cases::FileCase>& info) {
                           return std::string(info.param.name);
                         });

// The dry run answers as the real run then does, in each of its answers, and writes nothing;
// --print after the answer gives the values the file then holds.
struct Run {
  const char* name;
  std::vector<std::string> pairs;
  int status;
};

void PrintTo(const Run& c, std::ostream* os) {
  *os << c.name;
}

class DryRun : public testing::TestWithParam<Run> {};

TEST_P(DryRun, AnswersAsTheRealRunAndWritesNothing) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues())));
  script_run::Untouched file(dir / "config");
  std::vector<std::string> args = {"-n", "--set", "--print"};
  args.insert(args.end(), GetParam().pairs.begin(), GetParam().pairs.end());
  const PlainRun dry = script_run::run(args, dir.path());
  file.check();
  args.erase(args.begin());
  const PlainRun real = script_run::run(args, dir.path());
  EXPECT_EQ(codeOf(dry), GetParam().status) << dry.err;
  EXPECT_EQ(codeOf(real), GetParam().status) << real.err;
  EXPECT_EQ(dry.out, real.out);
  EXPECT_EQ(dry.err, real.err);
  if (GetParam().status == 0) {
    const std::string answer = real.out.substr(0, real.out.find('\n') + 1);
    EXPECT_EQ(answer, GetParam().name + std::string("\n"));
    EXPECT_EQ(real.out.substr(answer.size()), script_run::run({"--print"}, dir.path()).out);
  } else {
    EXPECT_EQ(real.out, "");
    file.check();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Set, DryRun,
    testing::Values(Run{"changed", {"modem-port=2", "terminal-id=terminal0099"}, 0},
                    Run{"unchanged", {"modem-port=1", "secondary-number=5559876  "}, 0},
                    Run{"a_value_refused", {"modem-port=2", "modem-speed=600"}, 1}),
    [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

// On a missing file the dry run makes none, and answers as the run that then makes it.
TEST(Set, ADryRunOnAMissingFileMakesNone) {
  ScratchDir dir(0755);
  const PlainRun dry =
      script_run::run({"--dry-run", "--set", "modem-port=1", "--print"}, dir.path());
  EXPECT_EQ(codeOf(dry), 0) << dry.err;
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  const PlainRun real = script_run::run({"--set", "modem-port=1", "--print"}, dir.path());
  EXPECT_EQ(dry.out, real.out);
  EXPECT_EQ(real.out.rfind("changed\n{\n", 0), 0u) << real.out;
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"config"});
}

TEST(Set, AllOrNothing) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues())));
  script_run::Untouched before(dir / "config");
  const PlainRun r = script_run::run(
      {"--set", "modem-port=2", "modem-speed=600", "terminal-id=short", "inquiry-path=x"},
      dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, refusal(k5, "\"600\" is not 300, 1200 or 2400") +
                       refusal(k8, "\"SHORT\" is shorter than 12 characters"));
  before.check();
}

TEST(Set, SeveralValuesAtOnce) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues())));
  const PlainRun r =
      script_run::run({"--set", "modem-port=2", "modem-speed=300", "-f", "config"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "changed\n");
  std::vector<std::string> values = sampleWith(4, "2");
  values[4] = "300";
  EXPECT_EQ(readFile(dir / "config"), configBytes(values));
}

// Values equal to those stored: the file is not written at all, even one the save would add to
// (twelve lines, the last without its end).
TEST(Set, UnchangedLeavesTheFileUntouched) {
  ScratchDir dir(0755);
  const std::string twelve = configBytes(sampleLines(1, 12));
  ASSERT_TRUE(writeFile(dir / "config", twelve.substr(0, twelve.size() - 2)));
  script_run::Untouched before(dir / "config");
  const PlainRun r = script_run::run(
      {"--set", "modem-port=1", "secondary-number=5559876  ", "audio-monitor=y"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "unchanged\n");
  EXPECT_EQ(r.err, "");
  before.check();
}

// The form's save: a new file in the old one's place, with its owner, group and mode, beside
// the file named (not in the working directory), through a symlink that stays one.
TEST(Set, SavesAsTheFormDoes) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to give the file to another user";
  ScratchDir cwd(0755), elsewhere(0755);
  ASSERT_TRUE(writeFile(elsewhere / "real", configBytes(sampleValues()), 0604));
  ASSERT_EQ(::chown((elsewhere / "real").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::symlink("real", (elsewhere / "link").c_str()), 0);
  struct stat before {};
  ASSERT_EQ(::stat((elsewhere / "real").c_str(), &before), 0);
  const PlainRun r =
      script_run::run({"--file", elsewhere / "link", "--set", "modem-port=2"}, cwd.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "changed\n");
  struct stat now {};
  ASSERT_EQ(::lstat((elsewhere / "link").c_str(), &now), 0);
  EXPECT_TRUE(S_ISLNK(now.st_mode));
  ASSERT_EQ(::stat((elsewhere / "real").c_str(), &now), 0);
  EXPECT_NE(now.st_ino, before.st_ino) << "written in place, not replaced";
  EXPECT_EQ(now.st_mode, before.st_mode);
  EXPECT_EQ(now.st_uid, before.st_uid);
  EXPECT_EQ(now.st_gid, before.st_gid);
  EXPECT_EQ(readFile(elsewhere / "real"), configBytes(sampleWith(4, "2")));
  EXPECT_EQ(listDir(elsewhere.path()), (std::vector<std::string>{"link", "real"}));
  EXPECT_EQ(listDir(cwd.path()), std::vector<std::string>{});
}

// A missing file is made as the form's save makes it; a --set that changes nothing makes none.
TEST(Set, AMissingFile) {
  ScratchDir dir(0755);
  PlainRun r = script_run::run({"--set", "secondary-number=", "inquiry-path="}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "unchanged\n");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{});
  r = script_run::run({"--set", "modem-port=1"}, dir.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.out, "changed\n");
  EXPECT_EQ(readFile(dir / "config"),
            configBytes({"", "", "", "1", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"config"});
}

// Fifty runs at once, each on one of the eleven fields: every value lands, and exactly one run
// per field finds its value new. Without the lock a run would save over another's change with
// the value it read before it.
TEST(Set, FiftyRunsAtOnceAllLand) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues())));
  const std::vector<std::string> wanted = {
      "5550001", "5550002", "5550003", "2", "300", "T", "Y", "TERMINAL0050", "Y", "D:\\I", "D:\\R"};
  std::string script = "cd \"$1\"\n";
  for (int i = 0; i < 50; ++i) {
    const std::size_t field = static_cast<std::size_t>(i % 11);
    script += "(\"$0\" --set '" + std::string(setup::kLineNames[field]) + "=" + wanted[field] +
              "' >out." + std::to_string(i) + " 2>&1; echo $? >>status) &\n";
  }
  script += "wait\ncat out.* | sort | uniq -c\nsort status | uniq -c\nrm -f out.* status\n";
  const PlainRun r =
      script_run::run({"-c", script, SETUP_BINARY, dir.path()}, dir.path(), {}, "/bin/sh");
  EXPECT_EQ(r.out, "     11 changed\n     39 unchanged\n     50 0\n");
  EXPECT_EQ(r.err, "");
  std::vector<std::string> values = wanted;
  values.push_back(sampleValues()[11]);
  values.push_back(sampleValues()[12]);
  EXPECT_EQ(readFile(dir / "config"), configBytes(values));
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"config"});
}

// A read-only file, for a user who may not write it: refused, the file whole, nothing beside it,
// whether or not the directory may be written.
class SetReadOnly : public testing::TestWithParam<mode_t> {};

TEST_P(SetReadOnly, FailsAndLeavesTheFileWhole) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), 0444));
  ASSERT_EQ(::chmod(dir.path().c_str(), GetParam()), 0);
  script_run::Untouched before(dir / "config");
  const script_run::AsNobody nobody;
  const PlainRun r = nobody.run({"--set", "modem-port=2"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "setup: config: cannot be saved: Permission denied; it is as it was\n");
  before.check();
  ::chmod(dir.path().c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Set, SetReadOnly, testing::Values(0755, 01777),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           return info.param == 0755 ? std::string("directory_read_only")
                                                     : std::string("directory_writable");
                         });

// A file the load cannot read to its end is not rewritten from the part it read.
TEST(Set, AFileReadOnlyInPartIsNotChanged) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleWith(3, std::string(40000, 'x')))));
  script_run::Untouched before(dir / "config");
  const PlainRun r = script_run::run({"--set", "modem-port=2"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err,
            "setup: config: line 3 is longer than 32766 bytes; the form leaves it and every later "
            "line empty; nothing is changed: " +
                std::string(config_file_cases::kByTemplate) + "\n");
  before.check();
}

// A file that cannot be read or locked: said at once, with the real reason, and nothing made.
TEST(Set, AFileThatCannotBeReachedNamesTheReason) {
  struct Case {
    const char* name;
    std::string file;
    std::string err;
  };
  const Case cases[] = {
      {"a missing directory", "none/config",
       "setup: none/config: its directory cannot be opened: No such file or directory; nothing is "
       "changed\n"},
      {"a symlink loop", "loop",
       "setup: loop: cannot be read: Too many levels of symbolic links; nothing is changed\n"},
      {"a write-only file", "config",
       "setup: config: cannot be read: Permission denied; nothing is changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(0777);
    ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), 0222));
    script_run::Untouched before(dir / "config");
    const script_run::AsNobody nobody;
    const PlainRun r = nobody.run({"-f", c.file, "--set", "modem-port=2"}, dir.path());
    EXPECT_EQ(codeOf(r), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    before.check();
  }
}

// A file the user may not write, or may not make: the dry run fails as the real run then does,
// in the same words, and neither touches anything.
TEST(Set, ADryRunFailsWhereTheSaveWould) {
  struct Case {
    const char* name;
    mode_t fileMode;  // 0: no file
    mode_t dirMode;
  };
  for (const Case& c :
       {Case{"a read-only file", 0444, 0777}, Case{"a closed directory", 0, 0555}}) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(0755);
    if (c.fileMode != 0) {
      ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), c.fileMode));
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), c.dirMode), 0);
    const std::vector<std::string> before = listDir(dir.path());
    const script_run::AsNobody nobody;
    const PlainRun dry = nobody.run({"--set", "modem-port=2", "--dry-run"}, dir.path());
    const PlainRun real = nobody.run({"--set", "modem-port=2"}, dir.path());
    EXPECT_EQ(codeOf(dry), 1);
    EXPECT_EQ(dry.out, "");
    EXPECT_NE(dry.err, "");
    EXPECT_EQ(codeOf(real), 1);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(listDir(dir.path()), before);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }
}

}  // namespace
