#include "console/terminal/caps.h"

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <utility>

#include "console/key_forms.h"
#include "console/terminal/key_decoder.h"

using namespace console;

namespace {

TEST(TerminalCaps, AnUnknownTerminalTypeFallsBackToTheBuiltInAnsiCapabilities) {
  // Empty and null names take the same path as an unknown one, so the result of getenv for an
  // unset variable can be passed on as it is. The cast is needed because the list's element type
  // cannot be deduced from a mix of strings and a bare nullptr.
  for (const char* term : {"no-such-terminal-xyz", "", static_cast<const char*>(nullptr)}) {
    TerminalCaps caps;
    std::string why;
    ASSERT_TRUE(loadTerminalCaps(term, caps, why)) << why;
    // expandCap counts rows and columns from 0 while the ANSI sequence counts from 1, so 2 and 54
    // come out as 3 and 55.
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
  // The reason has to name the terminal type and stay on one line.
  EXPECT_NE(why.find("dumb"), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos);
}

// Whether an entry can place the cursor, as the form's start tells: "dumb" and a printing
// terminal cannot (refused, and so marked, for the line mode), a screen terminal and one terminfo
// does not know (the built-in ANSI one) can.
bool placesCursor(const char* term) {
  TerminalCaps caps;
  std::string why;
  return loadTerminalCaps(term, caps, why) || caps.placesCursor;
}

TEST(TerminalCaps, WhetherTheEntryCanPlaceTheCursor) {
  for (const char* term : {"dumb", "tty33", "printer"}) EXPECT_FALSE(placesCursor(term)) << term;
  for (const char* term : {"xterm-256color", "linux", "vt100", "no-such-terminal-xyz", ""})
    EXPECT_TRUE(placesCursor(term)) << term;
  EXPECT_TRUE(placesCursor(nullptr));
}

// What an entry must yield: colors is 0 for a terminal without colour, and hasAcs means that both
// the acsc map and smacs are present, since the map is of no use without the string that switches
// the set on.
struct KnownTerminal {
  const char* term;
  int colors;
  bool hasAcs;
};

// Named in test output by its terminal type, not by its bytes.
void PrintTo(const KnownTerminal& t, std::ostream* os) {
  *os << t.term;
}

class KnownTerminals : public testing::TestWithParam<KnownTerminal> {};

TEST_P(KnownTerminals, ReadFromTerminfoWithoutPadding) {
  const KnownTerminal& t = GetParam();
  TerminalCaps caps;
  std::string why;
  ASSERT_TRUE(loadTerminalCaps(t.term, caps, why)) << why;
  // The built-in fallback reports 16 colours and no row here expects 16, so a missing terminfo
  // entry fails the test instead of passing on fallback values.
  EXPECT_EQ(caps.colors, t.colors);
  EXPECT_EQ(!caps.acsc.empty() && !caps.smacs.empty(), t.hasAcs);
  EXPECT_FALSE(expandCap(caps.cup, 0, 0).empty());
  // Padding such as $<50> is a delay request that tputs would interpret; written out directly, it
  // would appear on the screen as text.
  for (const std::string* s : {&caps.clear, &caps.sgr0, &caps.cnorm, &caps.bel}) {
    EXPECT_EQ(s->find("$<"), std::string::npos) << t.term << ": " << *s;
  }
  // cup is checked after expansion, here for the last cell of a 25x80 screen, because its padding
  // would come through with the parameters filled in.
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
                           // GoogleTest allows only letters, digits and underscores in a
                           // parameter's name, so xterm-256color becomes xterm_256color.
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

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
  // linux and vt52 separate the two rules: linux has no keypad strings but gets the ANSI paste
  // forms, while vt52 has keypad strings but is not ANSI, so its paste strings stay empty.
  const Case cases[] = {
      {"xterm-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"tmux-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"screen-256color", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"vt100", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
      {"vt102", "\033[?1h\033=", "\033[?1l\033>", "\033[?2004h", "\033[?2004l"},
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
    // The markers are filled in for vt52 too, so they do not depend on pasteOn having a value.
    EXPECT_EQ(caps.pasteMarkers.start, "\033[200~");
    EXPECT_EQ(caps.pasteMarkers.end, "\033[201~");
  }
}

// The VT100's keypad in application mode through its own entries, which also name keypad 4-8 and
// the comma as kf5-kf10 and the corners as ka1..kc3: every key is the one printed on it, and
// PF1-PF4 are F1-F4.
TEST(TerminalCaps, TheVt100KeypadTypesWhatIsPrintedOnIt) {
  // F-key scan codes run in sequence from kF1, so F4 is kF1 + 3.
  const std::pair<const char*, KeyString> kKeys[] = {
      {"\033Op", key::character('0')},           {"\033Oq", key::character('1')},
      {"\033Or", key::character('2')},           {"\033Os", key::character('3')},
      {"\033Ot", key::character('4')},           {"\033Ou", key::character('5')},
      {"\033Ov", key::character('6')},           {"\033Ow", key::character('7')},
      {"\033Ox", key::character('8')},           {"\033Oy", key::character('9')},
      {"\033Ol", key::character(',')},           {"\033Om", key::character('-')},
      {"\033On", key::character('.')},           {"\033OM", key::character(key::kEnter)},
      {"\033OP", key::extended(key::scan::kF1)}, {"\033OS", key::extended(key::scan::kF1 + 3)},
  };
  for (const char* term : {"vt100", "vt102"}) {
    SCOPED_TRACE(term);
    TerminalCaps caps;
    std::string why;
    ASSERT_TRUE(loadTerminalCaps(term, caps, why)) << why;
    KeyDecoder decoder(caps.keys, false);
    for (const auto& [bytes, want] : kKeys) {
      std::deque<KeyString> out;
      decoder.feed(bytes, 0, out);
      // A sequence must give exactly one key, not an Escape followed by letters. The decoder is
      // kept across the loop, so bytes left pending by one sequence would disturb the next.
      ASSERT_EQ(out.size(), 1u) << testing::PrintToString(bytes);
      EXPECT_EQ(out.front(), want) << testing::PrintToString(bytes);
    }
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
  // linux-no-such-xyz must be refused while no-such-terminal-xyz is allowed, so the name counts
  // even when a type is unknown.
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
