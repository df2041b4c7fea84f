// --check through the built program: the table of files the unit test of the check reads, and
// the findings each gives on standard error, naming the file as given; nothing written, no
// terminal needed; and the agreement with the form on a pseudo-terminal: a file --check accepts
// comes back byte for byte from Enter on every field and Esc, and a file the form saved passes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/script_run.h"
#include "tests/setup/script/config_file_cases.h"

using namespace testkit;
using script_run::codeOf;
using script_run::linesOf;

namespace {

using config_file_cases::FileCase;
using config_file_cases::kClean;
using config_file_cases::kFileCases;

class CheckFiles : public testing::TestWithParam<FileCase> {};

TEST_P(CheckFiles, FindingsOnStandardErrorAndNothingWritten) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", GetParam().bytes));
  script_run::Untouched file(dir / "config");
  const PlainRun r = script_run::run({"--check"}, dir.path());
  std::vector<std::string> expected;
  for (const std::string& f : GetParam().checkLines()) expected.push_back("setup: config: " + f);
  EXPECT_EQ(linesOf(r.err), expected);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(codeOf(r), expected.empty() ? 0 : 1);
  file.check();
}

INSTANTIATE_TEST_SUITE_P(Check, CheckFiles, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

// As Ansible's validate calls it: a temporary file of any name in any directory, named in each
// finding as it was given.
TEST(Check, TakesAFileOfAnyNameAnywhere) {
  // Two directories, so that the working directory starts empty and anything the program dropped
  // there would show in the listing at the end.
  ScratchDir cwd(0755), elsewhere(0755);
  const std::string temp = elsewhere / ".ansible_tmp_x1y2.config";
  ASSERT_TRUE(writeFile(temp, kClean));
  ASSERT_TRUE(writeFile(elsewhere / "bad", configBytes(sampleWith(4, "3"))));
  script_run::Untouched file(temp);
  PlainRun r = script_run::run({"--check", "--file", temp}, cwd.path());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The relative path climbs out of the working directory and into the other one, which works only
  // while both scratch directories have the same parent. Here the file option comes before
  // --check, in the run above after it.
  r = script_run::run(
      {"-f", "../" + std::string(std::filesystem::path(elsewhere.path()).filename()) + "/bad",
       "--check"},
      cwd.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err, "setup: ../" + std::string(std::filesystem::path(elsewhere.path()).filename()) +
                       "/bad: field 4, Modem Port (1 or 2): \"3\" is not 1 or 2\n");
  file.check();
  EXPECT_EQ(listDir(cwd.path()), std::vector<std::string>{});
}

TEST(Check, AFileThatCannotBeReadIsAFinding) {
  ScratchDir dir(0755);
  PlainRun r = script_run::run({"--check"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err, "setup: config: there is no file yet; the save makes one\n");
  EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{}) << "a missing file was made";

  ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
  r = script_run::run({"--check"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err, "setup: config: is not a regular file; the form reads it as empty\n");

  ASSERT_TRUE(writeFile(dir / "closed", kClean, 0));
  const script_run::AsNobody nobody;
  r = nobody.run({"--check", "-f", "closed"}, dir.path());
  EXPECT_EQ(codeOf(r), 1);
  EXPECT_EQ(r.err, "setup: closed: cannot be read: Permission denied\n");
}

// On a terminal it needs nothing of it: the modes stay, no control sequence is written.
TEST(Check, LeavesATerminalAlone) {
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", configBytes(sampleWith(4, "3"))));
  PtyOptions o;
  o.argv = {SETUP_BINARY, "--check"};
  o.env = setupEnvironment({});
  o.dir = dir.path();
  PtySession pty;
  std::string error;
  ASSERT_TRUE(pty.start(
      o, [](std::string_view) {}, &error))
      << error;
  const auto status = pty.waitExit(kWaitMs);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 1);
  // The program ends the line in LF, as on a pipe; the terminal's output processing makes it CR
  // LF. The exact match also leaves no room for a control sequence.
  EXPECT_EQ(pty.output(), "setup: config: field 4, Modem Port (1 or 2): \"3\" is not 1 or 2\r\n");
  const auto modes = pty.modesNow();
  ASSERT_TRUE(modes);
  EXPECT_EQ(diffModes(pty.modesAtStart(), *modes), "");
}

// The form on the same file: Enter on fields 1 to 11, then Esc.
struct Walked {
  int bells = 0;
  std::string saved;
};

// If the form never appears, the result is zero bells and an empty text; that differs from the
// bytes of an accepted file, so FormAgrees fails there.
Walked walkTheForm(const std::string& bytes) {
  SetupRunOptions o;
  o.config = bytes;
  SetupTerminal t(o);
  Walked w;
  if (!t.startOnForm()) return w;
  for (int field = 1; field <= 11; ++field) t.press(xterm::kEnter);
  // Read before Esc, so that only bells rung up to the last Enter count.
  w.bells = t.bells();
  t.press(xterm::kEsc);
  // Esc brings the save; reading the file before the program has ended could catch the old bytes.
  const auto status = t.waitExit();
  EXPECT_TRUE(status && status->code == 0);
  // A missing file becomes a text no row holds, so it cannot pass for an unchanged or an empty
  // file.
  w.saved = t.file().value_or("<none>");
  return w;
}

// The check and the form agree on every file of the table in process (FormAgrees, beside the
// check's unit test); here one of them through the built program and a real terminal, a value
// holding line ends among them.
TEST(Check, AFileItAcceptsTheFormOnATerminalAcceptsAndWritesBackTheSame) {
  const std::string bytes = configBytes(sampleWith(10, "C:\\A\nB\n\rC"));
  ScratchDir dir(0755);
  ASSERT_TRUE(writeFile(dir / "config", bytes));
  const PlainRun r = script_run::run({"--check"}, dir.path());
  ASSERT_EQ(codeOf(r), 0) << r.err;
  const Walked w = walkTheForm(bytes);
  EXPECT_EQ(w.bells, 0) << "the form refused a field --check accepts";
  EXPECT_EQ(w.saved, bytes) << "the form changed a file --check accepts";
}

// A file the form wrote from nothing, with values typed into each field, passes.
TEST(Check, AFileTheFormWroteFromNothingPasses) {
  SetupTerminal t;
  ASSERT_TRUE(t.startOnForm());
  // One value for each of the eleven fields, with fields 2 and 3 left empty. The letters are typed
  // small: the form raises them, whereas --check refuses a small letter already in a file, as in
  // lower_case_y.
  for (const char* value :
       {"5551234", "", "", "2", "1200", "t", "n", "terminal0001", "y", "c:\\inq", "c:\\rsp"}) {
    t.type(value);
    t.press(xterm::kEnter);
  }
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
  EXPECT_EQ(t.bells(), 0);
  const PlainRun r = script_run::run({"--check"}, t.dir());
  EXPECT_EQ(codeOf(r), 0) << r.err;
  EXPECT_EQ(t.file(), configBytes({"5551234", "", "", "2", "1200", "T", "N", "TERMINAL0001", "Y",
                                   "C:\\INQ", "C:\\RSP", "", ""}));
}

}  // namespace
