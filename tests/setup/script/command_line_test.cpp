// The command line as scripts write it: every spelling of each option, options and operands in
// any order, "--" before operands. (The refusals and their messages are tested end to end.)

#include "setup/script/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace setup;

namespace {

struct Accepted {
  const char* name;
  std::vector<std::string> args;
  Mode mode;
  std::string file;
  int getLine = 0;
  std::vector<std::pair<int, std::string>> assignments = {};
};

void PrintTo(const Accepted& c, std::ostream* os) {
  *os << c.name;
}

class AcceptedLine : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedLine, ReadsAsMeant) {
  const Accepted& c = GetParam();
  CommandLine line;
  std::string error;
  ASSERT_TRUE(parseCommandLine(c.args, line, error)) << error;
  EXPECT_EQ(line.mode, c.mode);
  EXPECT_EQ(line.file, c.file);
  EXPECT_EQ(line.getLine, c.getLine);
  std::vector<std::pair<int, std::string>> got;
  for (const Assignment& a : line.assignments) got.emplace_back(a.line, a.value);
  EXPECT_EQ(got, c.assignments);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, AcceptedLine,
    testing::Values(
        Accepted{"nothing", {}, Mode::Form, "config"},
        Accepted{"double_dash_alone", {"--"}, Mode::Form, "config"},
        Accepted{"form_on_a_file", {"-f", "/tmp/x"}, Mode::Form, "/tmp/x"},
        Accepted{"short_file_attached", {"-f/tmp/x", "--check"}, Mode::Check, "/tmp/x"},
        Accepted{"long_file", {"--check", "--file", "a b"}, Mode::Check, "a b"},
        Accepted{"long_file_attached", {"--file=-x", "--check"}, Mode::Check, "-x"},
        Accepted{"file_that_looks_like_an_option", {"-f", "--check"}, Mode::Form, "--check"},
        Accepted{"help", {"--help"}, Mode::Help, "config"},
        Accepted{"h", {"-h"}, Mode::Help, "config"},
        Accepted{"version", {"--version"}, Mode::Version, "config"},
        Accepted{"print", {"--print", "-f", "c"}, Mode::Print, "c"},
        Accepted{"get", {"--get", "modem-port"}, Mode::Get, "config", 4},
        Accepted{"get_attached", {"--get=line-13"}, Mode::Get, "config", 13},
        Accepted{"set",
                 {"--set", "modem-port=2", "terminal-id=A=B", "-f", "c", "inquiry-path="},
                 Mode::Set,
                 "c",
                 0,
                 {{4, "2"}, {8, "A=B"}, {10, ""}}},
        Accepted{"set_after_double_dash",
                 {"-f", "c", "--set", "--", "secondary-number=-1"},
                 Mode::Set,
                 "c",
                 0,
                 {{2, "-1"}}},
        Accepted{"set_with_pairs_first",
                 {"primary-number=5551234", "--set"},
                 Mode::Set,
                 "config",
                 0,
                 {{1, "5551234"}}}),
    [](const testing::TestParamInfo<Accepted>& info) { return std::string(info.param.name); });

}  // namespace
