#include "console/terminal/param_string.h"

#include <gtest/gtest.h>

#include <string>

// Last: <term.h> defines a macro for every capability's long name.
#include <curses.h>
#include <term.h>

using namespace console;

namespace {

// What terminfo itself makes of `cap`, padding removed as the program removes it.
std::string byTerminfo(const std::string& cap, int p1, int p2) {
  return withoutPadding(tiparm(const_cast<char*>(cap.c_str()), p1, p2));
}

TEST(ParamString, OnlyLiteralBytesAndDecimalParametersAreExpandedHere) {
  struct Case {
    const char* cap;
    bool simple;
  };
  const Case cases[] = {
      {"\033[%i%p1%d;%p2%dH", true},
      {"\033[%p2%d;%p1%dR", true},  // parameters in either order
      {"\033[%i%p1%d;%p2%dH$<5>", true},
      {"\033[%i%p1%d%%", true},
      {"\033[3%p1%dm", true},
      {"\033[%p1%d;%i%p2%dH", true},  // %i counts from where it stands
      {"\033[%i%i%p1%dG", false},
      {"\033[%p1%dC$<%p1%d>", false},  // a parameter inside padding
      {"\033[%i%d;%dH", false},        // termcap-style, parameters taken from the stack
      {"\033[%p1%2dH", false},
      {"\033[%p3%dH", false},
      {"\033Y%p1%' '%+%c%p2%' '%+%c", false},
      {"\033[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", false},
      {"\033[%p1%dX%", false},
      {"\033[%p1", false},
  };
  for (const Case& c : cases) {
    ParamString s(c.cap);
    EXPECT_EQ(s.simple(), c.simple) << c.cap;
    if (!s.simple()) continue;  // terminfo's own expansion
    for (int p1 : {0, 7, 23, 79, 255}) {
      for (int p2 : {0, 1, 80}) EXPECT_EQ(s.expand(p1, p2), byTerminfo(c.cap, p1, p2)) << c.cap;
    }
  }
  EXPECT_TRUE(ParamString("").empty());
  EXPECT_EQ(ParamString("").expand(1, 2), "");
}

TEST(ParamString, AppendsToWhatIsThere) {
  std::string out = "ab";
  ParamString("\033[%i%p1%d;%p2%dH").appendTo(out, 2, 54);
  EXPECT_EQ(out, "ab\033[3;55H");
}

// Every simple parameterised string of the terminal types the tests use, against terminfo's own
// expansion, over the parameters the screen asks for: rows and columns up to 81, colours up to
// 255.
class TerminfoEntries : public testing::TestWithParam<const char*> {};

TEST_P(TerminfoEntries, SimpleStringsExpandAsTerminfoExpandsThem) {
  int status = 0;
  use_env(FALSE);
  ASSERT_EQ(setupterm(GetParam(), 2, &status), OK) << GetParam();
  struct Cap {
    const char* name;
    int lastP1, lastP2;
  };
  const Cap caps[] = {{"cup", 81, 81},   {"hpa", 81, 0},    {"vpa", 81, 0},   {"cuf", 81, 0},
                      {"cub", 81, 0},    {"cuu", 81, 0},    {"cud", 81, 0},   {"ech", 81, 0},
                      {"setaf", 255, 0}, {"setab", 255, 0}, {"setf", 255, 0}, {"setb", 255, 0}};
  int simple = 0;
  for (const Cap& c : caps) {
    const char* raw = tigetstr(c.name);
    if (raw == nullptr || raw == reinterpret_cast<const char*>(-1)) continue;
    const std::string cap = raw;
    ParamString s(cap);
    if (!s.simple()) continue;
    ++simple;
    const int colours = tigetnum("colors");
    int lastP1 = c.lastP1;
    if (c.lastP1 == 255 && colours > 0) lastP1 = std::min(lastP1, colours - 1);
    for (int p1 = 0; p1 <= lastP1; ++p1) {
      for (int p2 = 0; p2 <= c.lastP2; ++p2) {
        ASSERT_EQ(s.expand(p1, p2), byTerminfo(cap, p1, p2))
            << GetParam() << " " << c.name << " " << p1 << " " << p2;
      }
    }
  }
  del_curterm(cur_term);
  // Each of these terminals addresses the cursor with a simple string at least.
  EXPECT_GT(simple, 0);
}

INSTANTIATE_TEST_SUITE_P(Terminfo, TerminfoEntries,
                         testing::Values("xterm", "xterm-256color", "screen", "screen-256color",
                                         "tmux-256color", "linux", "vt100", "vt102", "st",
                                         "cons25-debian", "xterm-kitty", "rxvt", "rxvt-unicode",
                                         "putty", "ansi"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace

TEST(ParamString, PaddingIsRemovedWherePresent) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"\033[H\033[J$<50>", "\033[H\033[J"},
                        Case{"\033[?5h$<100/>\033[?5l", "\033[?5h\033[?5l"}, Case{"$<5*>x", "x"},
                        Case{"a$b", "a$b"}, Case{"$<unclosed", "$<unclosed"}}) {
    EXPECT_EQ(withoutPadding(c.in), c.out) << c.in;
  }
  EXPECT_EQ(withoutPadding(nullptr), "");
}
