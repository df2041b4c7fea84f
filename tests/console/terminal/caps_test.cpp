#include "console/terminal/caps.h"

#include <gtest/gtest.h>

#include <string>

using namespace console;

namespace {

TEST(TerminalCaps, AnUnknownTerminalTypeFallsBackToTheBuiltInAnsiCapabilities) {
  for (const char* term : {"no-such-terminal-xyz", "", static_cast<const char*>(nullptr)}) {
    TerminalCaps caps;
    std::string why;
    ASSERT_TRUE(loadTerminalCaps(term, caps, why)) << why;
    EXPECT_TRUE(caps.builtin);
    EXPECT_EQ(expandCap(caps.cup, 2, 54), "\033[3;55H");
    EXPECT_EQ(caps.colors, 16);
    EXPECT_FALSE(caps.clear.empty());
    EXPECT_FALSE(caps.cnorm.empty());
  }
}

TEST(TerminalCaps, ATerminalThatCannotAddressTheCursorIsRefusedWithAReason) {
  TerminalCaps caps;
  std::string why;
  EXPECT_FALSE(loadTerminalCaps("dumb", caps, why));
  EXPECT_NE(why.find("dumb"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

struct KnownTerminal {
  const char* term;
  int colors;
  bool hasAcs;
};

class KnownTerminals : public testing::TestWithParam<KnownTerminal> {};

TEST_P(KnownTerminals, ReadFromTerminfoWithoutPadding) {
  const KnownTerminal& t = GetParam();
  TerminalCaps caps;
  std::string why;
  ASSERT_TRUE(loadTerminalCaps(t.term, caps, why)) << why;
  EXPECT_FALSE(caps.builtin);
  EXPECT_EQ(caps.colors, t.colors);
  EXPECT_EQ(!caps.acsc.empty() && !caps.smacs.empty(), t.hasAcs);
  EXPECT_FALSE(expandCap(caps.cup, 0, 0).empty());
  for (const std::string* s : {&caps.clear, &caps.sgr0, &caps.cnorm, &caps.bel}) {
    EXPECT_EQ(s->find("$<"), std::string::npos) << t.term << ": " << *s;
  }
  EXPECT_EQ(expandCap(caps.cup, 24, 79).find("$<"), std::string::npos);
  // Keys from terminfo reach the decoder (every one of these terminals names its arrows).
  EXPECT_FALSE(caps.keys.empty());
}

INSTANTIATE_TEST_SUITE_P(Terminfo, KnownTerminals,
                         testing::Values(KnownTerminal{"xterm-256color", 256, true},
                                         KnownTerminal{"linux", 8, true},
                                         KnownTerminal{"vt100", 0, true},
                                         KnownTerminal{"screen-256color", 256, true}),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(TerminalCaps, PaddingIsRemovedWherePresent) {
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

// Keypad transmit and bracketed paste: the entry's own strings where it has them; the common
// paste forms for an ANSI terminal whose entry lacks them; nothing for any other terminal.
TEST(TerminalCaps, KeyboardModes) {
  struct Case {
    const char* term;
    const char* keypadOn;
    const char* keypadOff;
    const char* pasteOn;
    const char* pasteOff;
  };
  const Case cases[] = {
      {"xterm-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"tmux-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"screen-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"vt100", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"linux", "", "", "\033[?2004h", "\033[?2004l"},
      {"vt52", "\033=", "\033>", "", ""},
      {"no-such-terminal-xyz", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps;
    std::string why;
    ASSERT_TRUE(loadTerminalCaps(c.term, caps, why)) << why;
    EXPECT_EQ(caps.keypadOn, c.keypadOn);
    EXPECT_EQ(caps.keypadOff, c.keypadOff);
    EXPECT_EQ(caps.pasteOn, c.pasteOn);
    EXPECT_EQ(caps.pasteOff, c.pasteOff);
    EXPECT_EQ(caps.pasteMarkers.start, "\033[200~");
    EXPECT_EQ(caps.pasteMarkers.end, "\033[201~");
  }
}

}  // namespace

// The probe goes only where it is harmless: ANSI cursor addressing, and no console that takes
// CSI ... u as restoring the cursor.
TEST(TerminalCaps, ProbedOnlyWhereHarmless) {
  struct Probed {
    const char* term;
    bool mayProbe;
  };
  const Probed cases[] = {
      {"xterm-256color", true}, {"xterm-kitty", true}, {"screen", true},
      {"tmux-256color", true},  {"vt100", true},       {"no-such-terminal-xyz", true},
      {"linux", false},         {"scoansi", false},    {"ansi.sys", false},
      {"cons25", false},        {"vt52", false},       {"linux-no-such-xyz", false},
  };
  for (const Probed& c : cases) {
    TerminalCaps caps;
    std::string why;
    ASSERT_TRUE(loadTerminalCaps(c.term, caps, why)) << c.term << ": " << why;
    EXPECT_EQ(caps.mayProbe, c.mayProbe) << c.term;
  }
}
