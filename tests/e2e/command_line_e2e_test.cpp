// The command line: --help and --version answer and end, anything else is refused with one
// usage line; all of it before the terminal or "config" is touched.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/script_run.h"

using namespace testkit;

namespace {

// A scratch directory holding a valid "config", and what must still hold for it afterwards:
// the same bytes in the same file (a save would put a new file in its place), nothing beside it.
struct ConfigWitness {
  std::string bytes = configBytes(sampleValues());
  // Declared before dir, which takes its path from it: members are initialised in the order they
  // stand here.
  ScratchDir scratch{0755};
  std::string dir = scratch.path();
  struct stat before {};

  // The state is recorded after the write, so the file's own creation is not taken for a change.
  ConfigWitness() {
    writeFile(dir + "/config", bytes);
    ::stat((dir + "/config").c_str(), &before);
  }

  // Called last in a test. The ASSERT returns only from this function, so a missing config ends
  // these checks but not the test.
  void expectUntouched() const {
    struct stat now {};
    ASSERT_EQ(::stat((dir + "/config").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino) << "config was replaced";
    EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The nanoseconds catch a write in place within the same second, which the seconds alone would
    // miss.
    EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "config was written";
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"config"});
    EXPECT_EQ(readFile(dir + "/config"), bytes);
  }
};

// Shared by the runs with and without a terminal. An empty list gives the bare program;
// AnAnswerThatCannotBeWrittenEndsWithStatusOne then puts its own argv in place and keeps the
// environment and the directory.
PtyOptions withArguments(const std::vector<std::string>& args, const std::string& dir) {
  PtyOptions o;
  o.argv = {SETUP_BINARY};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = setupEnvironment({});
  o.dir = dir;
  return o;
}

// Runs the program with `args` on a fresh terminal; the terminal must be left exactly as it was
// and nothing but plain text may reach it.
struct TerminalRun {
  // Empty when the terminal could not be started, so callers assert on it before they read the
  // code.
  std::optional<ExitStatus> status;
  std::string output;
};

// Returns a value, so it cannot use the ASSERT macros, which need a void function; it reports with
// ADD_FAILURE and EXPECT and leaves the decision to stop to the caller's check of status.
TerminalRun runOnTerminal(const std::vector<std::string>& args, const std::string& dir) {
  PtySession pty;
  std::string error;
  TerminalRun run;
  if (!pty.start(
          withArguments(args, dir), [](std::string_view) {}, &error)) {
    ADD_FAILURE() << error;
    return run;
  }
  run.status = pty.waitExit(kWaitMs);
  run.output = pty.output();
  const auto modes = pty.modesNow();
  EXPECT_TRUE(modes);
  if (modes) {
    EXPECT_EQ(diffModes(pty.modesAtStart(), *modes), "");
  }
  // Control sequences open with the ESC byte, so a search for that one byte covers them whatever
  // their kind.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "a control sequence: " << run.output;
  return run;
}

// Serves both suites below: the answering arguments leave why empty, the refused ones put there
// the text expected after "setup: ".
struct Answer {
  const char* name;
  std::vector<std::string> args;
  const char* why = "";  // for a refusal: the line naming what is wrong
};

void PrintTo(const Answer& a, std::ostream* os) {
  *os << a.name;
}

class AnsweringArgument : public testing::TestWithParam<Answer> {};

void expectAnswer(const std::vector<std::string>& args, const std::string& out) {
  if (args[0] == "--version") {
    EXPECT_EQ(out, "setup " SETUP_VERSION "\n");
    return;
  }
  EXPECT_EQ(out.rfind("usage: setup", 0), 0u) << out;
  // Within 79 columns: no terminal wraps a line or leaves a blank one after it.
  for (const std::string& line : script_run::linesOf(out)) EXPECT_LE(line.size(), 79u) << line;
  for (const char* needed :
       {"\"config\" in the current directory, or the FILE of -f",
        "Esc                    save the file", "80x23", "Enter", "Tab", "man netaccess-setup",
        "-f, --file FILE", "--check", "--get NAME", "--print", "--set NAME=VALUE...",
        "-n, --dry-run", "changed", "modem-port", "line-13"}) {
    EXPECT_NE(out.find(needed), std::string::npos) << "no " << needed << " in:\n" << out;
  }
}

// Without a terminal, as in `setup --help | less` or a script: the answer on standard output.
TEST_P(AnsweringArgument, AnswersOnStandardOutputWithoutATerminal) {
  ConfigWitness config;
  PlainRun run = runWithoutTerminal(withArguments(GetParam().args, config.dir), false, kWaitMs);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 0) << run.status->describe() << run.err;
  EXPECT_EQ(run.err, "");
  expectAnswer(GetParam().args, run.out);
  config.expectUntouched();
}

TEST_P(AnsweringArgument, AnswersOnATerminalWithoutTakingIt) {
  ConfigWitness config;
  TerminalRun run = runOnTerminal(GetParam().args, config.dir);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 0) << run.status->describe();
  std::string out;  // the terminal turned each line end into CR LF
  // Drops a CR only where an LF follows: "a\r\nb" becomes "a\nb". The CR is skipped at its own
  // index and the LF is kept on the next turn; a lone CR stays and would fail the exact match of
  // the version.
  for (size_t i = 0; i < run.output.size(); ++i) {
    if (run.output.compare(i, 2, "\r\n") != 0) out += run.output[i];
  }
  expectAnswer(GetParam().args, out);
  config.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnsweringArgument,
                         testing::Values(Answer{"help", {"--help"}}, Answer{"h", {"-h"}},
                                         Answer{"version", {"--version"}}),
                         [](const testing::TestParamInfo<Answer>& info) {
                           return std::string(info.param.name);
                         });

class RefusedArguments : public testing::TestWithParam<Answer> {};

// Without a line end, because the tests add CR LF for a terminal and LF for a pipe.
constexpr const char* kTryHelp = "Try 'setup --help' for more information.";

TEST_P(RefusedArguments, NameWhatIsWrongWithStatusTwoWithTerminalAndConfigUntouched) {
  ConfigWitness config;
  TerminalRun run = runOnTerminal(GetParam().args, config.dir);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 2) << run.status->describe();
  // A terminal shows both output streams as one, so this fixes the text and its order but not the
  // stream; ARefusalIsWrittenToStandardError covers that. The full match allows these two lines
  // and nothing else, such as a usage text.
  EXPECT_EQ(run.output, std::string("setup: ") + GetParam().why + "\r\n" + kTryHelp + "\r\n");
  config.expectUntouched();
}

// The refusal goes to standard error; standard output stays empty.
TEST(CommandLine, ARefusalIsWrittenToStandardError) {
  ConfigWitness config;
  PlainRun run = runWithoutTerminal(withArguments({"--bogus"}, config.dir), false, kWaitMs);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 2) << run.status->describe();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("setup: unrecognized option '--bogus'\n") + kTryHelp + "\n");
  config.expectUntouched();
}

// An answer that cannot be written (a full disk) is not passed off as shown.
TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
  ConfigWitness config;
  PtyOptions o = withArguments({}, config.dir);
  // Every write to /dev/full fails for lack of space. The shell gets the program's path as $0, so
  // the path needs no quoting inside the script, and exec puts the program in the shell's place,
  // so the status and the error text are the program's own.
  o.argv = {"/bin/sh", "-c", "exec \"$0\" --help >/dev/full", SETUP_BINARY};
  PlainRun run = runWithoutTerminal(o, false, kWaitMs);
  ASSERT_TRUE(run.status);
  EXPECT_EQ(run.status->code, 1) << run.status->describe();
  EXPECT_EQ(run.err, "setup: cannot write to standard output\n");
  config.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, RefusedArguments,
    testing::Values(
        Answer{"unknown_long_option", {"--bogus"}, "unrecognized option '--bogus'"},
        Answer{"unknown_long_option_with_value", {"--bogus=1"}, "unrecognized option '--bogus=1'"},
        Answer{"unknown_short", {"-x"}, "invalid option -- 'x'"},
        Answer{"a_file_name", {"config"}, "unexpected argument 'config'"},
        Answer{"empty", {""}, "unexpected argument ''"},
        Answer{"version_with_a_value",
               {"--version=2"},
               "option '--version' doesn't allow an argument"},
        Answer{"version_with_an_operand", {"--version", "x"}, "unexpected argument 'x'"},
        Answer{"help_and_more", {"--help", "config"}, "unexpected argument 'config'"},
        Answer{"help_with_a_file", {"--help", "-f", "config"}, "--help takes no -f/--file"},
        Answer{"operand_after_double_dash", {"--", "--check"}, "unexpected argument '--check'"},
        Answer{"file_without_a_name", {"-f"}, "option requires an argument -- 'f'"},
        Answer{"long_file_without_a_name",
               {"--check", "--file"},
               "option '--file' requires an argument"},
        Answer{"empty_file_name", {"--file="}, "the file name is empty"},
        Answer{"file_twice", {"-f", "a", "--file=b"}, "-f/--file is given twice"},
        Answer{"two_modes", {"--check", "--print"}, "--check and --print exclude each other"},
        Answer{"mode_twice", {"--print", "--print"}, "--print is given twice"},
        Answer{"get_without_a_name", {"--get"}, "option '--get' requires an argument"},
        Answer{"get_of_no_field",
               {"--get", "modem"},
               "'modem' is not a field name; the names are: primary-number, secondary-number, "
               "tertiary-number, modem-port, modem-speed, audio-monitor, call-progress-monitor, "
               "terminal-id, display-transactions, inquiry-path, response-path, line-12, line-13"},
        Answer{"get_and_more",
               {"--get", "modem-port", "modem-speed"},
               "unexpected argument 'modem-speed'"},
        Answer{"check_with_operands_and_f",
               {"--check", "-f", "config", "other"},
               "-f/--file and FILE operands exclude each other"},
        Answer{"print_of_an_empty_file_name", {"--print", "a", ""}, "the file name is empty"},
        Answer{"rewrite_without_set", {"--rewrite"}, "--rewrite needs --set"},
        Answer{"json_without_set", {"--json", "--print"}, "--json needs --set"},
        Answer{"set_without_pairs", {"--set"}, "--set needs at least one NAME=VALUE"},
        Answer{"set_without_equals", {"--set", "modem-port"}, "'modem-port' is not NAME=VALUE"},
        Answer{"set_of_no_field",
               {"--set", "port=1"},
               "'port' is not a field name; the names are: primary-number, secondary-number, "
               "tertiary-number, modem-port, modem-speed, audio-monitor, call-progress-monitor, "
               "terminal-id, display-transactions, inquiry-path, response-path"},
        Answer{"set_of_a_hidden_line",
               {"--set", "line-12=x"},
               "line-12 cannot be set: the form never shows it"},
        Answer{"set_twice", {"--set", "modem-port=1", "modem-port=2"}, "modem-port is set twice"},
        Answer{
            "set_with_a_value", {"--set=modem-port=1"}, "option '--set' doesn't allow an argument"},
        Answer{"a_mode_with_the_help", {"--check", "-h"}, "--check and -h exclude each other"},
        Answer{"help_in_two_spellings", {"-h", "--help"}, "--help is given twice"},
        Answer{"dry_run_alone", {"--dry-run"}, "--dry-run needs --set"},
        Answer{"dry_run_with_the_check", {"--check", "-n"}, "-n needs --set"},
        Answer{"dry_run_twice",
               {"--set", "-n", "modem-port=1", "--dry-run"},
               "--dry-run is given twice"},
        Answer{"print_with_the_check",
               {"--print", "--check"},
               "--print and --check exclude each other"},
        Answer{"print_and_set_without_pairs",
               {"--print", "--set"},
               "--set needs at least one NAME=VALUE"},
        Answer{"set_and_get",
               {"--set", "modem-port=1", "--get", "modem-port"},
               "--set and --get exclude each other"}),
    [](const testing::TestParamInfo<Answer>& info) { return std::string(info.param.name); });

// The form on a file named with -f: loaded from there and saved beside it, nothing in the
// working directory. "--" before nothing is the form too.
TEST(CommandLine, TheFormEditsTheFileNamed) {
  ScratchDir elsewhere(0755);
  ASSERT_TRUE(writeFile(elsewhere / "site.cfg", configBytes(sampleValues())));
  SetupRunOptions o;
  o.args = {"--file=" + (elsewhere / "site.cfg"), "--"};
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  // Row 3, column 55 is the start of field 1, so this shows the file was loaded from the named
  // place before anything is typed.
  EXPECT_EQ(t.screen().text(3, 55, 7), "5551234");
  // Typed over the first digit, not put in front of it: 5551234 becomes 9551234, as the saved
  // values expect.
  t.type("9");
  // Waits until the cursor stands on field 2's row, so Esc is sent only after Enter has taken the
  // change.
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  const auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  std::vector<std::string> values = sampleValues();
  values[0] = "9551234";
  EXPECT_EQ(readFile(elsewhere / "site.cfg"), configBytes(values));
  EXPECT_EQ(listDir(elsewhere.path()), std::vector<std::string>{"site.cfg"});
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{});
}

}  // namespace
