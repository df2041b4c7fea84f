// The line mode end to end: the built program answered through pipes and on a pseudo-terminal
// (dumb, linux, xterm-256color), its whole transcript, the file's bytes after, the status, and
// that no escape byte reaches the terminal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "script_run.h"
#include "testkit/fixtures.h"
#include "testkit/piped_child.h"
#include "testkit/privilege.h"
#include "testkit/pty_session.h"
#include "testkit/scratch_dir.h"
#include "testkit/setup_terminal.h"

using namespace testkit;
using script_run::Untouched;

namespace {

// The program, through `prefix` and as `binary` when given, with its standard streams on pipes.
PipedOptions pipedRun(const std::vector<std::string>& args, const std::string& dir,
                      const std::vector<std::string>& prefix = {},
                      const std::string& binary = SETUP_BINARY,
                      const std::vector<std::string>& moreEnv = {}) {
  PipedOptions o;
  o.argv = prefix;
  o.argv.push_back(binary);
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  SetupRunOptions options;
  options.env = moreEnv;
  o.env = setupEnvironment(options);
  o.dir = dir;
  return o;
}

struct Ended {
  std::optional<ExitStatus> status;
  std::string out, err;
};

// The program run with `input` on a pipe, to its end.
Ended piped(const std::vector<std::string>& args, const std::string& dir, const std::string& input,
            const std::vector<std::string>& prefix = {}, const std::string& binary = SETUP_BINARY,
            const std::vector<std::string>& moreEnv = {}) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early must not end the test
  PipedChild run(pipedRun(args, dir, prefix, binary, moreEnv));
  run.write(input);
  run.closeInput();
  Ended e;
  e.status = run.wait(kWaitMs);
  e.out = run.out;
  e.err = run.err;
  return e;
}

// Sends .save, ends the input and reads to the end, which is status 0.
void saveAndEnd(PipedChild& run) {
  run.write(".save\n");
  run.closeInput();
  const std::optional<ExitStatus> status = run.wait(kWaitMs);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe() << run.err;
}

const std::string kOpening =
    "Editing config: 11 fields.\n"
    "Enter keeps a value; .go NAME jumps.\n"
    ".save writes the file; ? helps.\n";

// The prompts of the sample values.
std::string prompt(int field) {
  static const char* prompts[] = {"1 Primary Telco Number, 5551234: ",
                                  "2 Secondary Telco Number, 5559876: ",
                                  "3 Tertiary Telco Number, empty: ",
                                  "4 Modem Port (1 or 2), 1: ",
                                  "5 Modem Speed (300 or 2400) baud, 2400: ",
                                  "6 Audio Monitor (Y/N), Y: ",
                                  "7 Video Call Progress Monitor (Y/N), N: ",
                                  "8 Terminal ID, TERMINAL0001: ",
                                  "9 Display Transactions (Y/N), N: ",
                                  "10 Inquiry File Pathname, C:\\VORN\\INQUIRY.DAT: ",
                                  "11 Response File Pathname, C:\\VORN\\RESPONSE.DAT: "};
  return prompts[field - 1];
}

// What each field takes, as `?` says it first.
const char* const kRules[] = {"Field 1 takes 7 to 25 characters.",
                              "Field 2 takes up to 25 characters, or none.",
                              "Field 3 takes up to 25 characters, or none.",
                              "Field 4 takes 1 or 2.",
                              "Field 5 takes 300, 1200 or 2400.",
                              "Field 6 takes N, Y or T.",
                              "Field 7 takes N or Y.",
                              "Field 8 takes 12 to 15 characters.",
                              "Field 9 takes N or Y.",
                              "Field 10 takes up to 25 characters, or none.",
                              "Field 11 takes up to 25 characters, or none."};

// `?` at field `field`: its rule, then the commands.
std::string help(int field) {
  return std::string(kRules[field - 1]) +
         "\n"
         "Answer with the new value, or:\n"
         "  Enter      keep the value shown\n"
         "  =TEXT      TEXT stored, even a command\n"
         "  =          empty the field\n"
         "  <          back to the previous field\n"
         "  .go NAME   to a field: number or word\n"
         "  .list      all eleven values\n"
         "  .save      write config and end\n"
         "  .quit      end without writing\n"
         "  ?          this help\n";
}

const std::string kKeys = "The form's keys do nothing here: < goes back, .save writes.\n";

// The lines of `text`, each without its LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The cells a line takes: its characters, every one of them narrow here.
std::size_t cells(const std::string& line) {
  return static_cast<std::size_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

struct Sample {
  ScratchDir dir{0755};
  std::string path = dir / "config";
  Sample() { writeFile(path, configBytes(sampleValues())); }
};

int codeOf(const Ended& e) {
  return e.status && e.status->code ? *e.status->code : -1;
}

// A session through pipes: every answer echoed after its prompt, each reply word for word,
// and the file saved with what was accepted.
TEST(LinesPiped, ASessionReadsAsItWentAndSavesWhatWasAccepted) {
  Sample s;
  const std::string input =
      "\n"                     // 1: kept
      "=\n"                    // 2: emptied
      "<\n"                    // 3: back to 2
      ".go 4\n"                // 2: to 4, unchecked
      "3\n"                    // 4: refused
      "x\n"                    // 4: refused again
      "2\n"                    // 4
      " 300\n"                 // 5: trimmed at both ends
      "t\n"                    // 6: typed letters are capitals
      ".go terminal\n"         // 7: to 8
      "short\n"                // 8: refused
      "a\tb\xff\n"             // 8: echoed visibly, refused
      "\x1b[A\n"               // 8: an arrow, as the form's key
      ".sve\n"                 // mistyped
      ".xyz\n"                 // unknown
      "?\n"                    // help
      ".go modem\n"            // two fields
      ".go 12\n"               // no such field
      ".go\n"                  // no field given
      ".GO RESPONSE-PATH\r\n"  // 11, a CR before the LF dropped
      "=out.dat\n"             // 11: the last; back to field 1
      ".list\n"
      ".save\n"
      "never read\n";
  const Ended e = piped({"--lines"}, s.dir.path(), input);
  ASSERT_TRUE(e.status);
  EXPECT_EQ(codeOf(e), 0) << e.status->describe() << e.err;
  EXPECT_EQ(e.err, "");
  const std::string expected =
      kOpening + prompt(1) + "\n" +                                                   //
      prompt(2) + "=\n" +                                                             //
      "3 Tertiary Telco Number, empty: <\n" +                                         //
      "2 Secondary Telco Number, empty: .go 4\n" +                                    //
      prompt(4) + "3\n" + "Refused: \"3\" is not 1 or 2\n" +                          //
      "4 again, 1: x\n" + "Refused: \"X\" is not 1 or 2\n" +                          //
      "4 again, 1: 2\n" +                                                             //
      prompt(5) + " 300\n" + "Stored as 300.\n" +                                     //
      prompt(6) + "t\n" + "Stored as T.\n" +                                          //
      prompt(7) + ".go terminal\n" +                                                  //
      prompt(8) + "short\n" + "Refused: \"SHORT\" is shorter than 12 characters\n" +  //
      "8 again, TERMINAL0001: a^Ib\\xff\n" +                                          //
      "Refused: the value holds the control character U+0009\n" +                     //
      "8 again, TERMINAL0001: ^[[A\n" + kKeys +                                       //
      prompt(8) + ".sve\n" + "Unknown command .sve; did you mean .save?\n" +          //
      prompt(8) + ".xyz\n" + "Unknown command .xyz; ? lists them.\n" +                //
      prompt(8) + "?\n" + help(8) +                                                   //
      prompt(8) + ".go modem\n" + "\"modem\" fits fields 4 and 5.\n" +                //
      prompt(8) + ".go 12\n" + "No field \"12\"; try 1 to 11 or a word.\n" +          //
      prompt(8) + ".go\n" + ".go needs a field: 1 to 11 or a word.\n" +               //
      prompt(8) + ".GO RESPONSE-PATH\n" +                                             //
      prompt(11) + "=out.dat\n" + "Stored as OUT.DAT.\n" +                            //
      "Field 11 was the last; back to 1.\n" +                                         //
      ".save writes config and ends.\n" +                                             //
      prompt(1) + ".list\n" +
      "1 Primary Telco Number, 5551234\n"
      "2 Secondary Telco Number, empty, was 5559876\n"
      "3 Tertiary Telco Number, empty\n"
      "4 Modem Port (1 or 2), 2, was 1\n"
      "5 Modem Speed (300 or 2400) baud, 300, was 2400\n"
      "6 Audio Monitor (Y/N), T, was Y\n"
      "7 Video Call Progress Monitor (Y/N), N\n"
      "8 Terminal ID, TERMINAL0001\n"
      "9 Display Transactions (Y/N), N\n"
      "10 Inquiry File Pathname, C:\\VORN\\INQUIRY.DAT\n"
      "11 Response File Pathname, OUT.DAT, was C:\\VORN\\RESPONSE.DAT\n" +
      prompt(1) + ".save\n" + "Saved config: 5 fields changed.\n";
  EXPECT_EQ(e.out, expected);
  std::vector<std::string> after = sampleValues();
  after[1] = "";
  after[3] = "2";
  after[4] = "300";
  after[5] = "T";
  after[10] = "OUT.DAT";
  EXPECT_EQ(readFile(s.path), configBytes(after));
  EXPECT_EQ(listDir(s.dir.path()), std::vector<std::string>{"config"});
}

// `?` at each field: the field's rule first, then the commands.
TEST(LinesPiped, HelpGivesEachFieldsRule) {
  Sample s;
  std::string input;
  for (int n = 1; n <= 11; ++n) input += ".go " + std::to_string(n) + "\n?\n";
  const Ended e = piped({"--lines"}, s.dir.path(), input + ".quit\n");
  ASSERT_EQ(codeOf(e), 0) << e.err;
  for (int n = 1; n <= 11; ++n) {
    SCOPED_TRACE(kRules[n - 1]);
    EXPECT_NE(e.out.find(prompt(n) + "?\n" + help(n) + prompt(n)), std::string::npos) << e.out;
  }
}

// For a 40-cell braille line: the opening, the lines of `?` after the field's rule, and every
// prompt of the sample values but those of the two path names, whose values alone take 19 and 20
// cells. The rule of a text field is a few cells longer; it still fits 79.
TEST(LinesPiped, PromptsAndHelpFitFortyCells) {
  Sample s;
  std::string input;
  for (int n = 1; n <= 11; ++n) input += "?\n\n";
  const Ended e = piped({"--lines"}, s.dir.path(), input + ".quit\n");
  ASSERT_EQ(codeOf(e), 0) << e.err;
  for (int n = 1; n <= 11; ++n) {
    ASSERT_NE(e.out.find(prompt(n) + "?\n" + help(n)), std::string::npos) << e.out;
    if (n <= 9) {
      EXPECT_LE(cells(prompt(n)), 40u) << prompt(n);
    }
    const std::vector<std::string> lines = linesOf(help(n));
    EXPECT_LE(cells(lines[0]), 79u) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_LE(cells(lines[i]), 40u) << lines[i];
  }
  for (const std::string& line : linesOf(kOpening)) EXPECT_LE(cells(line), 40u) << line;
}

// However long the values, no line the mode writes passes 79 columns (the echo of an answer is
// the answer's).
TEST(LinesPiped, NoLinePassesSeventyNineColumns) {
  ScratchDir dir(0755);
  std::vector<std::string> values(13, " " + std::string(70, 'v') + " ");
  writeFile(dir / "config", configBytes(values));
  const std::vector<std::string> answers = {"?",    ".list",  std::string(30, 'a'),
                                            "=x",   "\x1b",   ".go " + std::string(60, 'w'),
                                            ".sve", ".go 11", "=a b",
                                            ".save"};
  std::string input;
  for (const std::string& a : answers) input += a + "\n";
  const Ended e = piped({"--lines"}, dir.path(), input);
  ASSERT_EQ(codeOf(e), 0) << e.err;
  EXPECT_TRUE(e.out.ends_with("Saved config: 1 field changed.\n")) << e.out;
  for (std::string line : linesOf(e.out)) {
    for (const std::string& a : answers) {
      const std::string echo = a == "\x1b" ? "^[" : a;
      if (line.ends_with(": " + echo)) line.resize(line.size() - echo.size());
    }
    EXPECT_LE(cells(line), 79u) << line;
  }
}

// How a session ends, and what the file and the directory hold after it.
struct Ending {
  const char* name;
  std::vector<std::string> args;
  bool withFile;  // the file holds the sample values before
  std::string input;
  std::string outEnd;  // the end of standard output
  std::string err;
  int code;
  std::vector<std::string> after;  // the values saved; none: the directory is as it was
};

void PrintTo(const Ending& c, std::ostream* os) {
  *os << c.name;
}

class LinesEnding : public testing::TestWithParam<Ending> {};

TEST_P(LinesEnding, WithItsWordsStatusAndFile) {
  const Ending& c = GetParam();
  ScratchDir dir(0755);
  const std::string name = c.args.size() > 2 ? c.args[2] : "config";
  if (c.withFile) writeFile(dir / name, configBytes(sampleValues()));
  std::optional<Untouched> untouched;
  if (c.withFile && c.after.empty()) untouched.emplace(dir / name);
  const std::vector<std::string> before = listDir(dir.path());
  const Ended e = piped(c.args, dir.path(), c.input);
  ASSERT_TRUE(e.status);
  EXPECT_EQ(codeOf(e), c.code) << e.status->describe();
  ASSERT_GE(e.out.size(), c.outEnd.size()) << e.out;
  EXPECT_EQ(e.out.substr(e.out.size() - c.outEnd.size()), c.outEnd) << e.out;
  EXPECT_EQ(e.err, c.err);
  if (untouched) untouched->check();
  if (!c.after.empty()) {
    EXPECT_EQ(readFile(dir / name), configBytes(c.after));
  } else {
    EXPECT_EQ(listDir(dir.path()), before);
  }
}

const std::string kEndedEarly = "setup: config: input ended before .save; nothing written\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, LinesEnding,
    testing::Values(
        Ending{"quit",
               {"--lines"},
               true,
               "=5550000\n.quit\n",
               prompt(2) + ".quit\nNot saved; config is as it was.\n",
               "",
               0,
               {}},
        Ending{"quit_case_blind",
               {"--lines"},
               true,
               ".QUIT\n",
               ".QUIT\nNot saved; config is as it was.\n",
               "",
               0,
               {}},
        Ending{"input_ends", {"--lines"}, true, "=5550000\n", prompt(2) + "\n", kEndedEarly, 1, {}},
        Ending{"input_ends_at_once",
               {"--lines"},
               true,
               "",
               kOpening + prompt(1) + "\n",
               kEndedEarly,
               1,
               {}},
        Ending{"input_ends_in_a_named_file",
               {"--lines", "-f", "site.cfg"},
               true,
               "",
               "Editing site.cfg: 11 fields.\nEnter keeps a value; .go NAME jumps.\n"
               ".save writes the file; ? helps.\n" +
                   prompt(1) + "\n",
               "setup: site.cfg: input ended before .save; nothing written\n",
               1,
               {}},
        Ending{"no_file_quit_makes_none",
               {"--lines"},
               false,
               "\n.quit\n",
               "1 Primary Telco Number, empty: \nRefused: \"\" is shorter than 7 characters\n"
               "1 again, empty: .quit\nNot saved; config is as it was.\n",
               "",
               0,
               {}},
        // The saves: what each changed, counted against what was loaded.
        Ending{"save_a_named_file",
               {"--lines", "-f", "site.cfg"},
               true,
               "=5550000\n.save\n",
               ".save\nSaved site.cfg: 1 field changed.\n",
               "",
               0,
               sampleWith(1, "5550000")},
        Ending{"save_as_the_last_line_without_its_end",
               {"--lines"},
               true,
               "=5550000\n.save",
               ".save\nSaved config: 1 field changed.\n",
               "",
               0,
               sampleWith(1, "5550000")},
        Ending{"save_nothing_changed",
               {"--lines"},
               true,
               "\n\n.save\n",
               prompt(3) + ".save\nSaved config: nothing changed.\n",
               "",
               0,
               sampleValues()},
        Ending{"save_changed_back",
               {"--lines"},
               true,
               "=5550000\n<\n=5551234\n.save\n",
               ".save\nSaved config: nothing changed.\n",
               "",
               0,
               sampleValues()},
        Ending{"save_two_fields_changed",
               {"--lines"},
               true,
               "=5550000\n=\n.save\n",
               prompt(3) + ".save\nSaved config: 2 fields changed.\n",
               "",
               0,
               [] {
                 std::vector<std::string> v = sampleWith(1, "5550000");
                 v[1] = "";
                 return v;
               }()},
        Ending{"save_without_a_file",
               {"--lines"},
               false,
               "=5550000\n.save\n",
               ".save\nSaved config: 1 field changed.\n",
               "",
               0,
               [] {
                 std::vector<std::string> v(13, "");
                 v[0] = "5550000";
                 return v;
               }()}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(LinesPiped, AFailedSaveSaysWhyAndLeavesTheFileAsItWas) {
  script_run::AsNobody nobody;
  if (nobody.prefix.empty()) GTEST_SKIP() << "needs root: to run as another user";
  ScratchDir dir(0755);  // root's: nobody may not write in it, nor the file
  writeFile(dir / "config", configBytes(sampleValues()));
  const Untouched untouched(dir / "config");
  const Ended e = piped({"--lines"}, dir.path(), "=5550000\n.save\n", nobody.prefix, nobody.binary);
  ASSERT_TRUE(e.status);
  EXPECT_EQ(codeOf(e), 1) << e.status->describe();
  EXPECT_EQ(e.err, "setup: config: cannot be saved: Permission denied; it is as it was\n");
  EXPECT_TRUE(e.out.ends_with(".save\n")) << e.out;
  untouched.check();
}

// The form's save: a value a script set while the session was open stays, where the session did
// not change that field.
TEST(LinesPiped, TheSaveKeepsWhatAScriptChangedMeanwhile) {
  ::signal(SIGPIPE, SIG_IGN);
  Sample s;
  PipedChild run(pipedRun({"--lines"}, s.dir.path()));
  run.write("=5550000\n=5550001\n");
  ASSERT_TRUE(run.pumpUntil([&] { return run.out.ends_with(prompt(3)); }, kWaitMs)) << run.out;
  const Ended set = piped({"--set", "modem-port=2", "secondary-number=5552222"}, s.dir.path(), "");
  ASSERT_EQ(codeOf(set), 0) << set.err;
  saveAndEnd(run);
  EXPECT_TRUE(run.out.ends_with(prompt(3) + ".save\nSaved config: 2 fields changed.\n")) << run.out;
  std::vector<std::string> after = sampleWith(1, "5550000");
  after[1] = "5550001";  // the session's change wins over the script's
  after[3] = "2";
  EXPECT_EQ(readFile(s.path), configBytes(after));
}

// Nothing stops a pipe, but a stop and a continuation from elsewhere leave its log as it was.
TEST(LinesPiped, AStopAndAContinuationChangeNothing) {
  ::signal(SIGPIPE, SIG_IGN);
  Sample s;
  PipedChild run(pipedRun({"--lines"}, s.dir.path()));
  run.write("=5550000\n55");
  ASSERT_TRUE(run.pumpUntil([&] { return run.out.ends_with(prompt(2) + "55"); }, kWaitMs))
      << run.out;
  run.signal(SIGSTOP);
  run.signal(SIGCONT);
  run.pumpUntil([] { return false; }, 200);
  run.write("50001\n");
  saveAndEnd(run);
  EXPECT_EQ(run.out, kOpening + prompt(1) + "=5550000\n" + prompt(2) + "5550001\n" + prompt(3) +
                         ".save\nSaved config: 2 fields changed.\n");
  std::vector<std::string> after = sampleWith(1, "5550000");
  after[1] = "5550001";
  EXPECT_EQ(readFile(s.path), configBytes(after));
}

// A line far longer than any field is refused whole, quoted by its start, and echoed whole.
TEST(LinesPiped, ALongLineIsRefusedWhole) {
  Sample s;
  const std::string huge(3 << 20, 'a');
  const Ended e =
      piped({"--lines"}, s.dir.path(), ".go 10\n=" + huge + "\n" + huge + "\xff\n.quit\n");
  ASSERT_TRUE(e.status);
  EXPECT_EQ(codeOf(e), 0) << e.status->describe();
  // The refusal broken within 79 columns.
  const std::string wide =
      "Refused: \"" + std::string(40, 'A') + "\"... is wider than the field\n(25 characters)\n";
  const std::string again = "10 again, C:\\VORN\\INQUIRY.DAT: ";
  EXPECT_NE(e.out.find(prompt(10) + "=" + huge + "\n" + wide + again + huge + "\\xff\n" +
                       "Refused: the value is not valid UTF-8\n" + again + ".quit\n"),
            std::string::npos);
}

// The mode excludes the other modes as they exclude each other.
TEST(LinesPiped, ItExcludesTheScriptModes) {
  ScratchDir dir(0755);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--lines", "--check"}, "--lines and --check exclude each other"},
      {{"--check", "--lines"}, "--check and --lines exclude each other"},
      {{"--lines", "--get", "modem-port"}, "--lines and --get exclude each other"},
      {{"--lines", "--print"}, "--lines and --print exclude each other"},
      {{"--lines", "--set", "modem-port=2"}, "--lines and --set exclude each other"},
      {{"--lines", "--lines"}, "--lines is given twice"},
  };
  for (const auto& [args, why] : cases) {
    const Ended e = piped(args, dir.path(), "");
    ASSERT_TRUE(e.status);
    EXPECT_EQ(codeOf(e), 2) << why;
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.err, "setup: " + why + "\nTry 'setup --help' for more information.\n");
  }
  EXPECT_TRUE(listDir(dir.path()).empty());
}

struct SignalCase {
  const char* name;
  int sig;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class LinesSignal : public testing::TestWithParam<SignalCase> {};

// A signal while a prompt waits: the line ended, the reason, the status of the signal, nothing
// written; also while a write waits on a reader that has stopped reading.
TEST_P(LinesSignal, EndsTheSessionWritingNothing) {
  ::signal(SIGPIPE, SIG_IGN);
  for (bool stuck : {false, true}) {
    Sample s;
    const Untouched untouched(s.path);
    PipedChild run(pipedRun({"--lines"}, s.dir.path()));
    if (stuck) {
      // Help after help until the output's pipe is full and unread.
      std::string many;
      for (int i = 0; i < 2000; ++i) many += "?\n";
      run.write(many);
      run.pumpUntil([] { return false; }, 500, false);
    } else {
      run.write("=5550000\n");
      ASSERT_TRUE(run.pumpUntil([&] { return run.out.ends_with(prompt(2)); }, kWaitMs)) << run.out;
    }
    run.signal(GetParam().sig);
    const std::optional<ExitStatus> status = run.wait(kWaitMs);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(status->signal, GetParam().sig) << status->describe();
    EXPECT_EQ(run.err, "setup: config: interrupted; nothing written\n");
    if (!stuck) {
      EXPECT_EQ(run.out, kOpening + prompt(1) + "=5550000\n" + prompt(2) + "\n");
    }
    untouched.check();
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LinesSignal,
                         testing::Values(SignalCase{"sigint", SIGINT},
                                         SignalCase{"sigterm", SIGTERM},
                                         SignalCase{"sighup", SIGHUP}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- On a terminal ----

// The program on a pseudo-terminal of type `term`, its output as the terminal received it.
class OnTerminal {
 public:
  OnTerminal(const std::string& term, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {}) {
    writeFile(dir_ / "config", configBytes(sampleValues()));
    PtyOptions o;
    o.argv = {SETUP_BINARY};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    SetupRunOptions r;
    r.term = term;
    r.env = env;
    o.env = setupEnvironment(r);
    o.dir = dir_.path();
    started_ = pty_.start(
        o, [](std::string_view) {}, &error_);
  }
  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  PtySession& pty() { return pty_; }
  std::string path() const { return dir_ / "config"; }

  // Output so far with the terminal's CR LF read as LF.
  std::string text() const {
    std::string t;
    for (char c : pty_.output())
      if (c != '\r') t += c;
    return t;
  }
  // Waits until the output ends with `tail`.
  bool waitEnd(const std::string& tail) {
    pty_.collect(50, kWaitMs, [&] { return text().ends_with(tail); });
    return text().ends_with(tail);
  }
  // Waits until the program is stopped, reading what it wrote before.
  bool waitStopped() {
    for (const double end = nowMs() + kWaitMs; !pty_.stopped() && nowMs() < end;) pty_.pump(20);
    pty_.drainFor(50);
    return pty_.stopped();
  }
  // Types `line` and waits for the output to end with `next`.
  bool answer(const std::string& line, const std::string& next) {
    pty_.send(line);
    return waitEnd(next);
  }
  // Types .save and waits for the end, which is status 0.
  void saveAndEnd() {
    pty_.send(".save\n");
    const std::optional<ExitStatus> status = pty_.waitExit(kWaitMs);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0) << status->describe();
  }

 private:
  ScratchDir dir_{0755};
  PtySession pty_;
  std::string error_;
  bool started_ = false;
};

struct TerminalCase {
  const char* term;
  std::vector<std::string> args;
  bool announced;  // chosen by itself: the first line names TERM
  bool bell;       // a refusal rings
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
  *os << c.term << (c.args.empty() ? "" : "_asked");
}

class LinesOnTerminal : public testing::TestWithParam<TerminalCase> {};

// The terminal echoes the answers (canonical mode as it had it); the program writes the texts and
// not one escape byte, rings only where the terminal is not dumb, and leaves the modes as they
// were.
TEST_P(LinesOnTerminal, TheTerminalEchoesTheProgramWritesOnlyText) {
  const TerminalCase& c = GetParam();
  OnTerminal t(c.term, c.args);
  ASSERT_TRUE(t.started()) << t.error();
  const std::string first = c.announced ? "Terminal '" + std::string(c.term) +
                                              "' cannot show the form;\n"
                                              "setup asks one field per line.\n"
                                        : "";
  ASSERT_TRUE(t.waitEnd(first + kOpening + prompt(1))) << t.text();
  ASSERT_TRUE(t.answer("\n", prompt(2)));
  ASSERT_TRUE(t.answer(".go port\n", prompt(4)));
  const std::string refused = std::string(c.bell ? "\a" : "") + "Refused: \"3\" is not 1 or 2\n";
  ASSERT_TRUE(t.answer("3\n", "3\n" + refused + "4 again, 1: ")) << t.text();
  ASSERT_TRUE(t.answer("2\n", prompt(5)));
  // An arrow as the form's key: said to do nothing, the terminal's echo of it no escape either.
  ASSERT_TRUE(t.answer("\x1b[A\n", "^[[A\n" + kKeys + prompt(5))) << t.text();
  // Type-ahead: three lines at once, each taken in turn.
  ASSERT_TRUE(t.answer("\n\n\n", prompt(8)));
  t.saveAndEnd();
  EXPECT_TRUE(t.text().ends_with(prompt(8) + ".save\nSaved config: 1 field changed.\n"))
      << t.text();
  EXPECT_EQ(t.pty().output().find('\x1b'), std::string::npos) << t.pty().output();
  EXPECT_EQ(std::count(t.pty().output().begin(), t.pty().output().end(), '\a'), c.bell ? 1 : 0);
  EXPECT_EQ(readFile(t.path()), configBytes(sampleWith(4, "2")));
  const std::optional<termios> now = t.pty().modesNow();
  ASSERT_TRUE(now);
  EXPECT_EQ(diffModes(t.pty().modesAtStart(), *now), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, LinesOnTerminal,
                         testing::Values(TerminalCase{"dumb", {}, true, false},
                                         TerminalCase{"dumb", {"--lines"}, false, false},
                                         TerminalCase{"linux", {"--lines"}, false, true},
                                         TerminalCase{"xterm-256color", {"--lines"}, false, true}),
                         [](const testing::TestParamInfo<TerminalCase>& info) {
                           std::string name = info.param.term;
                           for (char& ch : name)
                             if (ch == '-') ch = '_';
                           return name + (info.param.args.empty() ? "" : "_asked");
                         });

// Ctrl-C and Ctrl-D as the terminal's line discipline gives them.
TEST(LinesOnTerminal, CtrlCInterruptsCtrlDEndsTheInputNeitherWrites) {
  for (const char* key : {"\x03", "\x04"}) {
    OnTerminal t("dumb", {});
    ASSERT_TRUE(t.started()) << t.error();
    const Untouched untouched(t.path());
    ASSERT_TRUE(t.waitEnd(prompt(1)));
    ASSERT_TRUE(t.answer("=5550000\n", prompt(2)));
    t.pty().send("55");
    ASSERT_TRUE(t.waitEnd(prompt(2) + "55"));
    t.pty().send(key);
    if (key[0] == '\x04') t.pty().send(key);  // after text, the first only hands the text over
    const std::optional<ExitStatus> status = t.pty().waitExit(kWaitMs);
    ASSERT_TRUE(status);
    if (key[0] == '\x03') {
      EXPECT_EQ(status->signal, SIGINT) << status->describe();
      EXPECT_TRUE(
          t.text().ends_with(prompt(2) + "55^C\nsetup: config: interrupted; nothing written\n"))
          << t.text();
    } else {
      EXPECT_EQ(status->code, 1) << status->describe();
      // "55" taken as the last line and stored, the next field asked, then the end.
      EXPECT_TRUE(t.text().ends_with(prompt(2) + "55\n" + prompt(3) + "\n" +
                                     "setup: config: input ended before .save; nothing written\n"))
          << t.text();
    }
    EXPECT_EQ(t.pty().output().find('\x1b'), std::string::npos);
    untouched.check();
  }
}

// Stopped while a prompt waits (by a signal, or by Ctrl-Z as the terminal gives it) and continued:
// the open prompt again on a line of its own, the answer still taken, and saved. A stop from
// elsewhere leaves what was typed in part with the terminal, to be completed; Ctrl-Z drops it.
TEST(LinesOnTerminal, ContinuedAfterAStopItShowsTheOpenPromptAgain) {
  for (const char* term : {"dumb", "xterm-256color"}) {
    for (const bool byKey : {false, true}) {
      SCOPED_TRACE(std::string(term) + (byKey ? ", Ctrl-Z" : ", SIGSTOP"));
      OnTerminal t(term, {"--lines"});
      ASSERT_TRUE(t.started()) << t.error();
      ASSERT_TRUE(t.waitEnd(prompt(1)));
      t.pty().send("555");
      ASSERT_TRUE(t.waitEnd(prompt(1) + "555"));
      if (byKey) {
        t.pty().send("\x1a");
      } else {
        ASSERT_TRUE(t.pty().signal(SIGSTOP));
      }
      ASSERT_TRUE(t.waitStopped());
      const std::string before = t.text();
      ASSERT_TRUE(t.pty().signal(SIGCONT));
      ASSERT_TRUE(t.waitEnd("\n" + prompt(1))) << t.text();
      EXPECT_EQ(t.text(), before + "\n" + prompt(1)) << "nothing but the prompt, once";
      ASSERT_TRUE(t.answer(byKey ? "5550000\n" : "0000\n", prompt(2))) << t.text();
      t.saveAndEnd();
      EXPECT_TRUE(t.text().ends_with(prompt(2) + ".save\nSaved config: 1 field changed.\n"))
          << t.text();
      EXPECT_EQ(t.pty().output().find('\x1b'), std::string::npos) << t.pty().output();
      EXPECT_EQ(readFile(t.path()), configBytes(sampleWith(1, "5550000")));
    }
  }
}

// SETUP_LINES set on a terminal that can show the form: the line mode without asking and without
// a word about the terminal; not one escape byte, so no question to the terminal either. Unset,
// empty or 0, the form.
TEST(LinesOnTerminal, SetupLinesChoosesTheLineModeOnEveryTerminal) {
  const struct {
    const char* value;  // nullptr: unset
    bool lines;
  } cases[] = {{"1", true}, {"yes", true}, {"0", false}, {"", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? std::string("SETUP_LINES=") + c.value : "unset");
    std::vector<std::string> env;
    if (c.value) env.push_back(std::string("SETUP_LINES=") + c.value);
    OnTerminal t("xterm-256color", {}, env);
    ASSERT_TRUE(t.started()) << t.error();
    if (c.lines) {
      ASSERT_TRUE(t.waitEnd(kOpening + prompt(1))) << t.text();
      EXPECT_EQ(t.text(), kOpening + prompt(1));
      ASSERT_TRUE(t.answer("=5550000\n", prompt(2)));
      t.saveAndEnd();
      EXPECT_TRUE(t.text().ends_with(prompt(2) + ".save\nSaved config: 1 field changed.\n"));
      EXPECT_EQ(t.pty().output().find('\x1b'), std::string::npos) << t.pty().output();
      EXPECT_EQ(readFile(t.path()), configBytes(sampleWith(1, "5550000")));
    } else {
      ASSERT_TRUE(t.waitEnd("Quillorant International") ||
                  t.pty().output().find("Quillorant") != std::string::npos)
          << t.text();
      EXPECT_EQ(t.text().find("Editing config"), std::string::npos);
      t.pty().send("\x1b");
      const std::optional<ExitStatus> status = t.pty().waitExit(kWaitMs);
      ASSERT_TRUE(status);
      EXPECT_EQ(status->code, 0) << status->describe();
    }
  }
}

// A pipe still gets the line mode only when --lines asks for it: a profile's SETUP_LINES never
// leaves a script waiting on prompts.
TEST(LinesPiped, SetupLinesLeavesAPipeRefused) {
  Sample s;
  const Untouched untouched(s.path);
  const Ended e = piped({}, s.dir.path(), ".save\n", {}, SETUP_BINARY, {"SETUP_LINES=1"});
  EXPECT_EQ(codeOf(e), 1);
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.err,
            "setup: standard input and output must be a terminal\n"
            "Try 'setup --lines' to answer one field per line.\n");
  untouched.check();
}

// A printing terminal's entry that can address the cursor still cannot show the form.
TEST(LinesOnTerminal, AHardCopyEntryGetsTheLineMode) {
  ScratchDir entries;
  ASSERT_FALSE(entries.path().empty());
  {
    std::ofstream source(entries.path() + "/printing.src");
    source << "setup-printing|a printing terminal with cursor addressing,\n"
           << "\thc, use=vt100,\n";
  }
  const std::string tic =
      "tic -x -o '" + entries.path() + "' '" + entries.path() + "/printing.src' 2>/dev/null";
  if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "tic cannot compile a terminfo entry";
  OnTerminal t("setup-printing", {}, {"TERMINFO=" + entries.path()});
  ASSERT_TRUE(t.started()) << t.error();
  EXPECT_TRUE(
      t.waitEnd("Terminal 'setup-printing' cannot show the form;\n"
                "setup asks one field per line.\n" +
                kOpening + prompt(1)))
      << t.text();
  ASSERT_TRUE(t.answer(".quit\n", "Not saved; config is as it was.\n"));
  EXPECT_EQ(t.pty().output().find('\x1b'), std::string::npos);
}

}  // namespace
