// Standard input, output or error closed when the program starts (`setup --lines <&-`, a cron
// job's `>&-`): the program never takes one of those descriptors for its own use, a mode that
// needs a closed stream ends at once with status 1 and says so on standard error (where that is
// open), and a mode that does not need it works as ever.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fixtures.h"
#include "testkit/piped_child.h"
#include "testkit/scratch_dir.h"
#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

constexpr unsigned kIn = 1, kOut = 2, kErr = 4;  // which of descriptors 0, 1, 2 are closed

// What a descriptor of process `pid` is open on: "/dev/null", "pipe:[...]", a path; "" if none.
std::string openOn(pid_t pid, int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// The program without a terminal, each of its standard streams closed or on a pipe of the test.
PipedOptions closedRun(const std::vector<std::string>& args, const std::string& dir,
                       unsigned closed) {
  PipedOptions o;
  o.argv = {SETUP_BINARY};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = setupEnvironment({});
  o.dir = dir;
  for (int fd = 0; fd <= 2; ++fd)
    if ((closed & (1u << fd)) != 0) o.closed.push_back(fd);
  return o;
}

// Writes `input`, closes standard input and reads until the program ends; its status, or none
// when it did not end in the wait.
std::optional<ExitStatus> finish(PipedChild& run, const std::string& input) {
  run.write(input);
  run.closeInput();
  return run.wait(kWaitMs);
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  unsigned closed;
  std::string input;  // on standard input, where it is open
  int status;
  std::string out, err;  // where open
  bool changes;          // the file is saved with modem-port 2
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kSaveInput = "\n\n\n2\n.save\n";  // modem-port 2, then .save
const std::string kInClosed = "setup: standard input is closed\n";
const std::string kOutClosed = "setup: standard output is closed\n";

const Case kCases[] = {
    // A mode refuses where a stream it needs was closed, before the file is read or written.
    {"lines_without_input", {"--lines"}, kIn, "", 1, "", kInClosed, false},
    {"lines_without_output", {"--lines"}, kOut, kSaveInput, 1, "", kOutClosed, false},
    {"lines_without_either",
     {"--lines"},
     kIn | kOut,
     "",
     1,
     "",
     "setup: standard input and output are closed\n",
     false},
    {"get_without_output", {"--get", "modem-port"}, kOut, "", 1, "", kOutClosed, false},
    {"get_without_output_or_error", {"--get", "modem-port"}, kOut | kErr, "", 1, "", "", false},
    {"print_without_output", {"--print"}, kOut, "", 1, "", kOutClosed, false},
    {"set_without_output", {"--set", "modem-port=2"}, kOut, "", 1, "", kOutClosed, false},
    {"dry_run_without_output",
     {"--set", "-n", "--print", "modem-port=2"},
     kOut,
     "",
     1,
     "",
     kOutClosed,
     false},
    {"check_without_error", {"--check"}, kErr, "", 1, "", "", false},
    {"check_without_any", {"--check"}, kIn | kOut | kErr, "", 1, "", "", false},
    {"help_without_output", {"--help"}, kOut, "", 1, "", kOutClosed, false},
    {"version_without_output", {"--version"}, kOut, "", 1, "", kOutClosed, false},
    // A stream the mode does not need changes nothing.
    {"lines_without_error", {"--lines"}, kErr, kSaveInput, 0, "", "", true},
    {"get_without_input", {"--get", "modem-port"}, kIn, "", 0, "1\n", "", false},
    {"get_without_error", {"--get", "modem-port"}, kErr, "", 0, "1\n", "", false},
    {"set_without_input", {"--set", "modem-port=2"}, kIn, "", 0, "changed\n", "", true},
    {"set_without_error", {"--set", "modem-port=2"}, kErr, "", 0, "changed\n", "", true},
    {"check_without_input_and_output", {"--check"}, kIn | kOut, "", 0, "", "", false},
};

class ClosedStreams : public testing::TestWithParam<Case> {};

TEST_P(ClosedStreams, AModeThatNeedsOneRefusesAtOnceTheOthersRunAsEver) {
  const Case& c = GetParam();
  ScratchDir scratch(0755);
  const std::string before = configBytes(sampleValues());
  ASSERT_TRUE(writeFile(scratch / "config", before));
  PipedChild run(closedRun(c.args, scratch.path(), c.closed));
  const std::optional<ExitStatus> status = finish(run, c.input);
  ASSERT_TRUE(status) << "it did not end; standard output so far:\n" << run.out;
  EXPECT_EQ(status->code, c.status) << status->describe() << "\n" << run.err;
  if ((c.closed & kOut) == 0 && c.args != std::vector<std::string>{"--lines"}) {
    EXPECT_EQ(run.out, c.out);
  }
  if ((c.closed & kErr) == 0) {
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(readFile(scratch / "config"), c.changes ? configBytes(sampleWith(4, "2")) : before);
  EXPECT_EQ(listDir(scratch.path()), std::vector<std::string>{"config"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ClosedStreams, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// While the line mode waits for an answer, each descriptor that was closed is held by /dev/null,
// not by a pipe or file of the program's own (a message on standard error would go into it).
TEST(ClosedStreams, TheLineModeHoldsAClosedDescriptorWithDevNull) {
  ScratchDir scratch(0755);
  ASSERT_TRUE(writeFile(scratch / "config", configBytes(sampleValues())));
  PipedChild run(closedRun({"--lines"}, scratch.path(), kErr));
  ASSERT_TRUE(run.waitOut("1 Primary Telco Number, ", kWaitMs));
  EXPECT_EQ(openOn(run.pid(), 2), "/dev/null");
  const std::optional<ExitStatus> status = finish(run, ".quit\n");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
}

// On a terminal: the form refuses without the stream it needs before touching the screen, and
// with standard error closed it runs, that descriptor held by /dev/null while it does.
struct FormCase {
  const char* name;
  const char* redirection;
  int status;
  std::string shown;  // what reaches the terminal, for a refusal
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

const FormCase kFormCases[] = {
    {"without_input", "<&-", 1, "setup: standard input is closed\r\n"},
    {"without_output", ">&-", 1, "setup: standard output is closed\r\n"},
    {"without_error", "2>&-", 0, ""},
};

class ClosedStreamsOfTheForm : public testing::TestWithParam<FormCase> {};

TEST_P(ClosedStreamsOfTheForm, OnATerminal) {
  const FormCase& c = GetParam();
  SetupRunOptions o = sampleRun();
  o.prefix = {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirection};
  SetupTerminal t(o);
  if (c.status != 0) {
    ASSERT_TRUE(t.start());
    const std::optional<ExitStatus> status = t.waitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, c.status) << status->describe();
    EXPECT_EQ(t.pty().output(), c.shown) << t.report();
    EXPECT_EQ(t.modesChanged(), "");
    EXPECT_EQ(t.file(), configBytes(sampleValues()));
    return;
  }
  ASSERT_TRUE(t.startOnForm()) << t.report();
  EXPECT_EQ(openOn(t.pty().pid(), 2), "/dev/null");
  t.press(xterm::kEsc);
  const std::optional<ExitStatus> status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.modesChanged(), "");
}

INSTANTIATE_TEST_SUITE_P(Form, ClosedStreamsOfTheForm, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
