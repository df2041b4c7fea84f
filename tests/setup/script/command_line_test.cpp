// The command line read from a table of rows: every spelling of each option, options and
// operands in any order, "--" before operands, rows that join a mode, and --help made from the
// rows. The table here has the program's shapes; the program's own rows and their refusals are
// tested end to end.

#include "setup/script/command_line.h"

#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace setup;

namespace {

int ran(const CommandLine&) {
  return 0;
}

constexpr CommandRow kRows[] = {
    {.name = "", .run = ran},
    {.name = "--check", .run = ran, .part = "Modes", .help = "check"},
    {.name = "--get", .takes = Takes::Name, .run = ran, .part = "Modes", .help = "get"},
    {.name = "--print",
     .run = ran,
     .joins = "--set",
     .flag = &CommandLine::printAfter,
     .part = "Modes",
     .help = "print"},
    {.name = "--set", .takes = Takes::Pairs, .run = ran, .part = "Modes", .help = "set"},
    {.name = "--dry-run",
     .letter = 'n',
     .joins = "--set",
     .flag = &CommandLine::dryRun,
     .part = "Modes",
     .help = "all but the write"},
    {.name = "--file", .letter = 'f', .takes = Takes::File, .part = "Options", .help = "file"},
    {.name = "--help", .letter = 'h', .run = ran, .takesFile = false, .part = "Options"},
    {.name = "--version", .run = ran, .takesFile = false, .part = "Options"},
};

struct Accepted {
  const char* name;
  std::vector<std::string> args;
  std::string_view mode;
  std::string file;
  int getLine = 0;
  std::vector<std::pair<int, std::string>> assignments = {};
  bool dryRun = false;
  bool printAfter = false;
};

void PrintTo(const Accepted& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedLine : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLine, ReadsAsMeant) {
  const Accepted& c = GetParam();
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parseCommandLine(kRows, c.args, line, error)) << error;
  ASSERT_NE(line.mode, nullptr);
  EXPECT_EQ(line.mode->name, c.mode);
  EXPECT_EQ(line.file, c.file);
  EXPECT_EQ(line.getLine, c.getLine);
  std::vector<std::pair<int, std::string>> got;
  for (const Assignment& a : line.assignments) got.emplace_back(a.line, a.value);
  EXPECT_EQ(got, c.assignments);
  EXPECT_EQ(line.dryRun, c.dryRun);
  EXPECT_EQ(line.printAfter, c.printAfter);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, AcceptedLine,
    testing::Values(
        Accepted{"nothing", {}, "", "config"}, Accepted{"double_dash_alone", {"--"}, "", "config"},
        Accepted{"form_on_a_file", {"-f", "/tmp/x"}, "", "/tmp/x"},
        Accepted{"short_file_attached", {"-f/tmp/x", "--check"}, "--check", "/tmp/x"},
        Accepted{"long_file", {"--check", "--file", "a b"}, "--check", "a b"},
        Accepted{"long_file_attached", {"--file=-x", "--check"}, "--check", "-x"},
        Accepted{"file_that_looks_like_an_option", {"-f", "--check"}, "", "--check"},
        Accepted{"help", {"--help"}, "--help", "config"}, Accepted{"h", {"-h"}, "--help", "config"},
        Accepted{"version", {"--version"}, "--version", "config"},
        Accepted{"print", {"--print", "-f", "c"}, "--print", "c"},
        Accepted{"get", {"--get", "modem-port"}, "--get", "config", 4},
        Accepted{"get_attached", {"--get=line-13"}, "--get", "config", 13},
        Accepted{"set",
                 {"--set", "modem-port=2", "terminal-id=A=B", "-f", "c", "inquiry-path="},
                 "--set",
                 "c",
                 0,
                 {{4, "2"}, {8, "A=B"}, {10, ""}}},
        Accepted{"set_after_double_dash",
                 {"-f", "c", "--set", "--", "secondary-number=-1"},
                 "--set",
                 "c",
                 0,
                 {{2, "-1"}}},
        Accepted{"set_with_pairs_first",
                 {"primary-number=5551234", "--set"},
                 "--set",
                 "config",
                 0,
                 {{1, "5551234"}}},
        Accepted{"set_dry_run_printed",
                 {"--print", "-n", "--set", "modem-port=2"},
                 "--set",
                 "config",
                 0,
                 {{4, "2"}},
                 true,
                 true},
        Accepted{"dry_run_in_a_cluster",
                 {"-nfc", "--set", "modem-port=2"},
                 "--set",
                 "c",
                 0,
                 {{4, "2"}},
                 true}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

std::string refusalOf(std::span<const CommandRow> rows, const std::vector<std::string>& args) {
  CommandLine line;
  std::string error;
  EXPECT_FALSE(parseCommandLine(rows, args, line, error));
  return error;
}

// Which rows go together comes from the rows alone: two modes exclude each other, whichever
// they are; a row that joins a mode needs it, unless it is a mode of its own.
TEST(CommandLine, WhatGoesTogether) {
  EXPECT_EQ(refusalOf(kRows, {"--check", "--set", "x=1"}), "--check and --set exclude each other");
  EXPECT_EQ(refusalOf(kRows, {"-h", "--get", "modem-port"}), "-h and --get exclude each other");
  EXPECT_EQ(refusalOf(kRows, {"-h", "--help"}), "--help is given twice");
  EXPECT_EQ(refusalOf(kRows, {"--dry-run", "--check"}), "--dry-run needs --set");
  EXPECT_EQ(refusalOf(kRows, {"-n"}), "-n needs --set");
  EXPECT_EQ(refusalOf(kRows, {"-n", "-n", "--set", "modem-port=1"}), "-n is given twice");
  EXPECT_EQ(refusalOf(kRows, {"--print", "--check"}), "--print and --check exclude each other");
  EXPECT_EQ(refusalOf(kRows, {"-f", "x", "--version"}), "--version takes no -f/--file");
}

// A mode added as one row: parsed, excluding every other mode, in the usage lines and --help.
TEST(CommandLine, AModeIsOneRow) {
  std::vector<CommandRow> rows(std::begin(kRows), std::end(kRows));
  rows.insert(rows.begin() + 1, {.name = "--lines", .run = ran, .part = "Modes", .help = "lines"});
  EXPECT_EQ(refusalOf(rows, {"--lines", "--check"}), "--lines and --check exclude each other");
  EXPECT_EQ(refusalOf(rows, {"--set", "x=1", "--lines"}), "--set and --lines exclude each other");
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parseCommandLine(rows, {"--lines", "-f", "c"}, line, error)) << error;
  EXPECT_EQ(line.mode->name, "--lines");
  EXPECT_EQ(line.file, "c");
  const std::string help = helpText(rows, "About.\n", "End.\n");
  EXPECT_EQ(help.substr(0, help.find("\n\n")),
            "usage: setup [-f FILE]\n"
            "       setup [-f FILE] --lines | --check | --get NAME | --print\n"
            "       setup [-f FILE] --set [-n] [--print] NAME=VALUE...\n"
            "       setup -h | --help | --version");
  EXPECT_NE(help.find("\n  --lines                lines\n"), std::string::npos) << help;
}

// A mode that takes files as operands: any number, in order, "-" and "--" as elsewhere; or -f's
// one file, never both. A row that joins a mode may let it go without the operands it needs.
TEST(CommandLine, FilesAsOperandsAndOperandsMadeOptional) {
  std::vector<CommandRow> rows(std::begin(kRows), std::end(kRows));
  rows[1].takes = Takes::Files;  // --check
  rows.push_back({.name = "--rewrite",
                  .joins = "--set",
                  .flag = &CommandLine::rewrite,
                  .operandsOptional = true,
                  .part = "Modes"});
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parseCommandLine(rows, {"a", "--check", "-", "--", "-b"}, line, error)) << error;
  EXPECT_EQ(line.files, (std::vector<std::string>{"a", "-", "-b"}));
  ASSERT_TRUE(parseCommandLine(rows, {"--check", "-f", "c"}, line, error)) << error;
  EXPECT_EQ(line.files, std::vector<std::string>{});
  EXPECT_EQ(line.file, "c");
  EXPECT_EQ(refusalOf(rows, {"--check", "-f", "c", "d"}),
            "-f/--file and FILE operands exclude each other");
  EXPECT_EQ(refusalOf(rows, {"--check", ""}), "the file name is empty");
  EXPECT_EQ(refusalOf(rows, {"--get", "modem-port", "x"}), "unexpected argument 'x'");

  EXPECT_EQ(refusalOf(rows, {"--set"}), "--set needs at least one NAME=VALUE");
  ASSERT_TRUE(parseCommandLine(rows, {"--set", "--rewrite"}, line, error)) << error;
  EXPECT_TRUE(line.rewrite);
  EXPECT_TRUE(line.assignments.empty());
  EXPECT_EQ(refusalOf(rows, {"--rewrite"}), "--rewrite needs --set");

  const std::string help = helpText(rows, "About.\n", "End.\n");
  EXPECT_EQ(help.substr(0, help.find("\n\n")),
            "usage: setup [-f FILE]\n"
            "       setup [-f FILE] --check | --get NAME | --print\n"
            "       setup [-f FILE] --set [-n] [--rewrite] [--print] NAME=VALUE...\n"
            "       setup --check FILE...\n"
            "       setup -h | --help | --version");
  EXPECT_NE(help.find("\n  --check [FILE...]      check\n"), std::string::npos) << help;
}

// The help: the usage lines, the text given, each part with its rows' lines wrapped within 79
// columns, the names after the part whose rows take them.
TEST(CommandLine, TheHelpIsMadeFromTheRows) {
  std::vector<CommandRow> rows(std::begin(kRows), std::end(kRows));
  rows[1].help =
      "one line on standard error for each value the form would refuse and each change its save "
      "would make to the file";
  const std::string help = helpText(rows, "About.\n", "End.\n");
  EXPECT_NE(
      help.find("\n\nAbout.\n\nModes:\n"
                "  --check                one line on standard error for each value the form\n"
                "                         would refuse and each change its save would make to\n"
                "                         the file\n"
                "  --get NAME             get\n"),
      std::string::npos)
      << help;
  EXPECT_NE(
      help.find("  -n, --dry-run          all but the write\n"
                "  NAME: primary-number secondary-number tertiary-number modem-port modem-speed\n"
                "        audio-monitor call-progress-monitor terminal-id display-transactions\n"
                "        inquiry-path response-path,\n"
                "        and for reading line-12 line-13\n"
                "\nOptions:\n"
                "  -f, --file FILE        file\n"),
      std::string::npos)
      << help;
  EXPECT_TRUE(help.ends_with("  --version\n\nEnd.\n")) << help;
}

}  // namespace
