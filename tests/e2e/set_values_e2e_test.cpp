// --set through the built program: each field's values taken as the form takes typed text, all
// or nothing, "changed" or "unchanged" (and then the file untouched), the form's own save with
// every property kept, runs at the same time that all land, and a file that may not be written.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "setup/fields/field_names.h"
#include "tests/e2e/script_run.h"

using namespace testkit;
using script_run::codeOf;

namespace {

struct SetCase {
  const char* name;
  std::string pair;  // NAME=VALUE
  bool accepted;
  std::string result;  // accepted: the value stored; refused: the line on standard error
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << c.name;
}

// The refusal as standard error gives it for field `title`.
std::string refusal(const char* title, const std::string& why) {
  return std::string("setup: config: ") + title + ": " + why + "\n";
}

constexpr const char* k1 = "field 1, Primary Telco Number";
constexpr const char* k2 = "field 2, Secondary Telco Number";
constexpr const char* k3 = "field 3, Tertiary Telco Number";
constexpr const char* k4 = "field 4, Modem Port (1 or 2)";
constexpr const char* k5 = "field 5, Modem Speed (300 or 2400) baud";
constexpr const char* k6 = "field 6, Audio Monitor (Y/N)";
constexpr const char* k7 = "field 7, Video Call Progress Monitor (Y/N)";
constexpr const char* k8 = "field 8, Terminal ID";
constexpr const char* k9 = "field 9, Display Transactions (Y/N)";
constexpr const char* k10 = "field 10, Inquiry File Pathname";
constexpr const char* k11 = "field 11, Response File Pathname";

const SetCase kSets[] = {
    {"primary", "primary-number=5550000", true, "5550000"},
    {"primary_short", "primary-number=555000", false,
     refusal(k1, "\"555000\" is shorter than 7 characters")},
    {"primary_too_wide", "primary-number=" + std::string(26, '1'), false,
     refusal(k1, "\"" + std::string(26, '1') + "\" is wider than the field (25 characters)")},
    {"primary_lower_case", "primary-number=call me", true, "CALL ME"},
    {"primary_trailing_blanks_dropped", "primary-number=5550000   ", true, "5550000"},
    {"primary_leading_blanks_count", "primary-number=      1", true, "      1"},
    {"secondary_empty", "secondary-number=", true, ""},
    {"secondary_unmappable", "secondary-number=555€", false,
     refusal(k2, "the value holds '€' (U+20AC), which code page 437 lacks")},
    {"secondary_a_tab", "secondary-number=5\t5", false,
     refusal(k2, "the value holds the control character U+0009")},
    {"tertiary_pc_characters", "tertiary-number=Ümlaut ½", true, "\x9aMLAUT \xab"},
    {"tertiary_glyph_of_a_control", "tertiary-number=♪", false,
     refusal(k3, "the value holds '♪' (U+266A), the PC's glyph for a control character")},
    {"port_2", "modem-port=2", true, "2"},
    {"port_3", "modem-port=3", false, refusal(k4, "\"3\" is not 1 or 2")},
    {"port_too_wide", "modem-port=12", false,
     refusal(k4, "\"12\" is wider than the field (1 character)")},
    {"speed_300_trimmed", "modem-speed= 300", true, "300"},
    {"speed_600", "modem-speed=600", false, refusal(k5, "\"600\" is not 300, 1200 or 2400")},
    {"speed_too_wide", "modem-speed=2400 baud", false,
     refusal(k5, "\"2400 BAUD\" is wider than the field (4 characters)")},
    {"audio_t_lower_case", "audio-monitor=t", true, "T"},
    {"audio_x", "audio-monitor=x", false, refusal(k6, "\"X\" is not N, Y or T")},
    {"video_y", "call-progress-monitor=y", true, "Y"},
    {"video_t", "call-progress-monitor=t", false, refusal(k7, "\"T\" is not N or Y")},
    {"video_blank", "call-progress-monitor= ", false, refusal(k7, "\"\" is not N or Y")},
    {"terminal", "terminal-id=terminal0002", true, "TERMINAL0002"},
    {"terminal_11", "terminal-id=TERMINAL002", false,
     refusal(k8, "\"TERMINAL002\" is shorter than 12 characters")},
    {"terminal_too_wide", "terminal-id=TERMINAL00000002", false,
     refusal(k8, "\"TERMINAL00000002\" is wider than the field (15 characters)")},
    {"display_y", "display-transactions=Y", true, "Y"},
    {"display_unmappable", "display-transactions=✓", false,
     refusal(k9, "the value holds '✓' (U+2713), which code page 437 lacks")},
    {"inquiry", "inquiry-path=d:\\inq.dat", true, "D:\\INQ.DAT"},
    {"inquiry_not_utf8", "inquiry-path=\xe9", false, refusal(k10, "the value is not valid UTF-8")},
    {"response_blanks_only", "response-path=   ", true, ""},
    {"response_too_wide", "response-path=" + std::string(26, 'r'), false,
     refusal(k11, "\"" + std::string(26, 'R') + "\" is wider than the field (25 characters)")},
};

class SetField : public testing::TestWithParam<SetCase> {};

TEST_P(SetField, StoresWhatTheFormWouldOrRefusesAndLeavesTheFile) {
  const SetCase& c = GetParam();
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleValues()), 0640));
  script_run::Untouched before(dir / "config");
  const PlainRun r = script_run::run({"--set", c.pair}, dir.path());
  if (!c.accepted) {
    EXPECT_EQ(codeOf(r), 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.result);
    before.check();
    return;
  }
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string name = c.pair.substr(0, c.pair.find('='));
  const int line = *setup::lineOfName(name);
  EXPECT_EQ(readFile(dir / "config"), configBytes(sampleWith(line, c.result)));
  const bool same = sampleValues()[static_cast<std::size_t>(line - 1)] == c.result;
  EXPECT_EQ(r.out, same ? "unchanged\n" : "changed\n");
  struct stat now {};
  ASSERT_EQ(::stat((dir / "config").c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"config"});
}

INSTANTIATE_TEST_SUITE_P(Set, SetField, testing::ValuesIn(kSets),
                         [](const testing::TestParamInfo<SetCase>& info) {
                           return std::string(info.param.name);
                         });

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

// Values equal to those stored: the file is not written at all, even one the form would rewrite
// (CR-only line ends here).
TEST(Set, UnchangedLeavesTheFileUntouched) {
  ScratchDir dir(0755);
  std::string crOnly;
  for (const std::string& v : sampleValues()) crOnly += v + "\r";
  ASSERT_TRUE(writeFile(dir / "config", crOnly));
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
  EXPECT_EQ(r.err, "setup: config: line 3 is too long to be read whole; nothing is changed\n");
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

}  // namespace
