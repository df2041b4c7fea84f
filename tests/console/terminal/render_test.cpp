// The renderer's output read by a terminal emulator: whatever changes are presented, the
// emulator ends up showing the screen model, cell for cell.

#include "console/terminal/render.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "console/terminal/backend.h"
#include "console/terminal/window.h"
#include "testkit/screen_match.h"
#include "testkit/vterm_screen.h"

using namespace console;
using namespace testkit;

namespace {

TerminalCaps capsFor(const char* term) {
  TerminalCaps caps;
  std::string why;
  EXPECT_TRUE(loadTerminalCaps(term, caps, why)) << term << ": " << why;
  return caps;
}

// A renderer and the emulator it draws on.
struct Rig {
  TerminalRenderer renderer;
  TerminalWindow window;
  VtermScreen vt;
  std::string frame;
  bool clipped = false;  // a small window shows what it holds instead of the notice

  Rig(TerminalCaps caps, bool utf8, int rows = 25, int cols = 80)
      : renderer(std::move(caps), utf8), vt(rows, cols) {}
  explicit Rig(const char* term, bool utf8 = true) : Rig(capsFor(term), utf8) {}

  void clip(bool on) { clipped = on; }

  const std::string& show(const Screen& s) {
    frame.clear();
    window.setSize(vt.rows(), vt.cols());
    // As the backend does once an Esc waits in a window too small, and when it waits for keys.
    if (clipped) {
      window.letEscThrough(std::deque<KeyString>{key::character(key::kEsc)});
    } else {
      window.awaitKeys();
    }
    renderIn(window, renderer, s, frame);
    vt.feed(frame);
    return frame;
  }
};

enum class Colours { kFull, kNone };

// Fails the test, naming the first cell that differs, unless the emulator shows `s`.
void expectShows(const Rig& rig, const Screen& s, bool utf8, Colours colours,
                 const std::string& where) {
  ShowRules rules = showRulesFor(rig.renderer.caps(), utf8);
  rules.colours = colours == Colours::kFull;
  rules.clipped = rig.clipped;
  const std::string mismatch = firstMismatch(rig.vt, s, rules);
  ASSERT_TRUE(mismatch.empty()) << where << ": " << mismatch << "\n" << rig.vt.dump();
}

void writeAt(Screen& s, int row, int col, std::string_view text, int fg = 7, int bg = 0) {
  s.setColours(fg, bg);
  s.placeCursor(row, col);
  s.write(text);
}

// A form-like screen: a title in bright white, a rule, a label and a field band.
Screen formLike() {
  Screen s;
  s.setWindow(1, 25);
  s.clear();
  writeAt(s, 1, 24, "Set Up Procedure", 15, 0);
  writeAt(s, 2, 2, "Network ", 7, 0);
  s.setColours(6, 0);
  s.write(std::string(50, '\xC4'));
  writeAt(s, 3, 20, "Primary Number.....", 7, 0);
  writeAt(s, 3, 55, std::string(25, ' '), 0, 7);
  s.setColours(0, 7);
  s.placeCursor(3, 55, true);
  return s;
}

TEST(TerminalRender, TheFirstScreenClearsOnceAndDrawsOnlyWhatIsNotBlank) {
  Rig rig("xterm-256color");
  rig.vt.feed(std::string(25 * 80, 'X'));  // whatever was on the terminal before
  Screen s = formLike();
  const std::string& first = rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "first screen");
  // Characters drawn: 16 + 8 + 50 rules of 3 bytes + 19 + 25 blanks; the rest is the clear, a
  // few motions and colours, not the blanks of the cleared screen.
  EXPECT_LT(first.size(), 16u + 8 + 150 + 19 + 25 + 100) << testing::PrintToString(first);
  EXPECT_TRUE(rig.show(s).empty()) << "an unchanged screen sends nothing";
}

TEST(TerminalRender, ATypedCharacterCostsOneByteWhenCursorAndColoursAreRight) {
  Rig rig("xterm-256color");
  Screen s = formLike();
  rig.show(s);
  s.write("5");
  rig.show(s);  // the first one may set the editing colours
  expectShows(rig, s, true, Colours::kFull, "first character");
  for (char c : std::string("551234")) {
    s.write(std::string(1, c));
    EXPECT_EQ(rig.show(s), std::string(1, c));
  }
  expectShows(rig, s, true, Colours::kFull, "after typing");
}

TEST(TerminalRender, ColourChangesAndTheCursorFollowTheModel) {
  Rig rig("xterm-256color");
  Screen s = formLike();
  rig.show(s);
  // The band back in normal colours, the next one in the editing colours: a field move.
  writeAt(s, 3, 55, std::string(25, ' '), 7, 0);
  writeAt(s, 5, 55, "2400", 0, 7);
  s.write(std::string(21, ' '));
  s.placeCursor(5, 55);
  rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "field move");
  // Same characters, new colours.
  writeAt(s, 1, 24, "Set Up Procedure", 4, 0);
  rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "recoloured title");
}

// The editing band (0 on 7) is the normal colours (7 on 0) reversed: a field move turns reverse
// video on and off where the entry can end it alone (SGR 27), names colours where it cannot, and
// the emulator shows the same colours either way, on 8 colours and without colours too.
TEST(TerminalRender, AFieldMoveSwitchesTheBandByReverseVideoWhereThatIsShorter) {
  struct Case {
    const char* term;
    Colours colours;
    bool endsReverseAlone;  // the entry ends standout, which is reverse video, with SGR 27
    std::size_t atMost;     // bytes of each move; naming the colours costs 3 or 4 more a switch
  };
  const Case cases[] = {
      {"xterm-256color", Colours::kFull, true, 73}, {"xterm", Colours::kFull, true, 73},
      {"linux", Colours::kFull, true, 73},          {"screen-256color", Colours::kFull, false, 76},
      {"vt100", Colours::kNone, false, 71},         {"no-such-terminal", Colours::kFull, true, 73},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    Rig rig(c.term);
    Screen s = formLike();
    rig.show(s);
    expectShows(rig, s, true, c.colours, "first screen");
    // Field 1 back in normal colours, field 2 in the band; then the way back.
    auto move = [&](int from, int to) {
      writeAt(s, from, 55, "2400", 7, 0);
      s.write(std::string(21, ' '));
      writeAt(s, to, 55, "12345", 0, 7);
      s.write(std::string(20, ' '));
      s.placeCursor(to, 55);
      return rig.show(s);
    };
    const std::string there = move(3, 5);
    expectShows(rig, s, true, c.colours, "field move");
    const std::string back = move(5, 3);
    expectShows(rig, s, true, c.colours, "field move back");
    EXPECT_LE(there.size(), c.atMost) << testing::PrintToString(there);
    EXPECT_LE(back.size(), c.atMost) << testing::PrintToString(back);
    const bool ended = (there + back).find("\033[27m") != std::string::npos;
    EXPECT_EQ(ended, c.endsReverseAlone) << testing::PrintToString(there + back);
  }
}

TEST(TerminalRender, TheCursorIsHiddenUntilTheModelShowsIt) {
  Rig rig("xterm-256color");
  Screen s;
  s.clear();
  rig.show(s);
  EXPECT_FALSE(rig.vt.cursorVisible());
  s.placeCursor(12, 40, true);
  rig.show(s);
  EXPECT_TRUE(rig.vt.cursorVisible());
  EXPECT_EQ(rig.vt.cursorRow(), 12);
  EXPECT_EQ(rig.vt.cursorCol(), 40);
}

TEST(TerminalRender, ControlCodesInCellsShowAsGlyphsAndNeverReachTheTerminal) {
  // Stored codes that, sent raw, would clear the screen, retitle the window or move the cursor.
  const std::string hostile =
      "\x1b[2J\x1b]0;x\x1b\\\x9b"
      "2J\x1b[H\x08\x01\x0e\x0f\x1a\x1b";
  for (bool utf8 : {true, false}) {
    Rig rig("xterm-256color", utf8);
    Screen s;
    s.clear();
    writeAt(s, 1, 1, "sentinel");
    writeAt(s, 10, 5, hostile);
    const std::string& out = rig.show(s);
    ASSERT_EQ(rig.vt.text(1, 1, 8), "sentinel") << (utf8 ? "utf-8" : "ascii");
    EXPECT_EQ(rig.vt.bells(), 0);
    if (utf8) {
      expectShows(rig, s, true, Colours::kFull, "control codes");
    } else {
      for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "8-bit byte sent";
      EXPECT_EQ(rig.vt.text(10, 5, 4), "?[2J");
    }
    EXPECT_EQ(rig.vt.cursorRow(), 10);
  }
}

TEST(TerminalRender, TheRuleIsALineInUtf8AndOnTheLineDrawingSetElsewhere) {
  Screen s;
  s.clear();
  writeAt(s, 2, 2, "ab");
  s.write(std::string(10, '\xC4'));
  s.write("cd");  // plain text again after the rule
  {
    Rig rig("xterm-256color", true);
    rig.show(s);
    EXPECT_EQ(rig.vt.ch(2, 4), U'\u2500');
    expectShows(rig, s, true, Colours::kFull, "utf-8 rule");
  }
  {
    Rig rig("xterm-256color", false);
    const std::string& out = rig.show(s);
    for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    expectShows(rig, s, false, Colours::kFull, "line-drawing rule");
    EXPECT_EQ(rig.vt.text(2, 14, 2), "cd");
  }
  {
    TerminalCaps caps = capsFor("xterm-256color");
    caps.acsc.clear();
    Rig rig(caps, false);
    rig.show(s);
    EXPECT_EQ(rig.vt.text(2, 2, 14), "ab----------cd");
  }
}

TEST(TerminalRender, WithoutColoursTheEditingBandIsReverseVideoAndBrightWhiteIsBold) {
  Rig rig("vt100", false);
  Screen s = formLike();
  for (int c = 1; c <= 80; ++c) {
    if (s.cell(2, c).code == 196) {  // ASCII-only comparison below
      s.placeCursor(2, c);
      s.setColours(6, 0);
      s.write("-");
    }
  }
  s.placeCursor(3, 55, true);
  rig.show(s);
  expectShows(rig, s, false, Colours::kNone, "vt100 form");
  EXPECT_TRUE(rig.vt.cell(3, 60).reverse);
  EXPECT_TRUE(rig.vt.cell(1, 24).bold);
  EXPECT_FALSE(rig.vt.cell(3, 20).reverse);
}

TEST(TerminalRender, ASmallWindowShowsANoticeAndTheScreenComesBackWhole) {
  TerminalCaps caps = capsFor("xterm-256color");
  TerminalRenderer renderer(caps, true);
  VtermScreen vt(20, 60);
  TerminalWindow window;
  window.setSize(20, 60);
  Screen s = formLike();
  std::string out;
  renderIn(window, renderer, s, out);
  vt.feed(out);
  std::string notice(TerminalWindow::kSmallWindowNotice);
  int col = (60 - static_cast<int>(notice.size())) / 2 + 1;
  EXPECT_EQ(vt.text(10, col, static_cast<int>(notice.size())), notice) << vt.dump();
  EXPECT_FALSE(vt.cursorVisible());
  // The program goes on meanwhile.
  s.write("42");
  out.clear();
  renderIn(window, renderer, s, out);
  EXPECT_TRUE(out.empty());

  vt.resize(25, 80);
  Rig back(caps, true);
  out.clear();
  renderer.invalidate();
  window.setSize(25, 80);
  renderIn(window, renderer, s, out);
  back.vt.feed(std::string(25 * 80, 'X'));
  back.vt.feed(out);
  expectShows(back, s, true, Colours::kFull, "window large enough again");
}

struct NoticeCase {
  int rows, cols;
  std::vector<std::string> lines;  // centred, from the middle row down
};

TEST(TerminalRender, TheNoticeSaysWhatIsNeededAndHowToLeaveAsFarAsTheWindowHoldsIt) {
  const NoticeCase kCases[] = {
      {22, 80, {"Window too small: 80x23 needed. Esc saves and ends."}},
      {25, 79, {"Window too small: 80x23 needed. Esc saves and ends."}},
      {1, 51, {"Window too small: 80x23 needed. Esc saves and ends."}},
      {10, 40, {"Window too small: 80x23 needed.", "Esc saves and ends."}},
      {1, 40, {"80x23 needed. Esc saves and ends."}},
      {6, 20, {"80x23 needed.", "Esc saves and ends."}},
      {3, 10, {"80x23 need", "Esc saves "}},
      {1, 5, {"80x23"}},
  };
  for (const NoticeCase& c : kCases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    TerminalRenderer renderer(capsFor("xterm-256color"), true);
    VtermScreen vt(c.rows, c.cols);
    vt.feed(std::string(static_cast<std::size_t>(c.rows * c.cols), 'X'));
    TerminalWindow window;
    window.setSize(c.rows, c.cols);
    std::string out;
    renderIn(window, renderer, formLike(), out);
    vt.feed(out);
    const int top = (c.rows - static_cast<int>(c.lines.size())) / 2 + 1;
    for (int r = 1; r <= c.rows; ++r) {
      const int i = r - top;
      std::string want(static_cast<std::size_t>(c.cols), ' ');
      if (i >= 0 && i < static_cast<int>(c.lines.size())) {
        const std::string& line = c.lines[static_cast<std::size_t>(i)];
        want.replace(static_cast<std::size_t>((c.cols - static_cast<int>(line.size())) / 2),
                     line.size(), line);
      }
      EXPECT_EQ(vt.text(r), want) << "row " << r << "\n" << vt.dump();
    }
  }
}

// A form-like screen with something on every row, the bottom rule on row 24 and the footer
// on row 25.
Screen everyRow() {
  Screen s = formLike();
  for (int r = 4; r <= 23; ++r) writeAt(s, r, 2, "row " + std::to_string(r), 7, 0);
  writeAt(s, 24, 2, std::string(78, '\xC4'), 6, 0);
  writeAt(s, 25, 2, "[Esc] Menu", 7, 0);
  writeAt(s, 25, 55, "Quillorant International", 6, 0);
  s.setColours(0, 7);
  s.placeCursor(3, 55, true);
  return s;
}

TEST(TerminalRender, A24RowWindowLeavesOutTheBottomRuleAndShowsTheFooterOnItsLastRow) {
  Rig rig(capsFor("xterm-256color"), true, 24, 80);
  Screen s = everyRow();
  rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "24 rows");
  EXPECT_EQ(rig.vt.text(23, 2, 6), "row 23");
  EXPECT_EQ(rig.vt.text(24, 55, 24), "Quillorant International") << rig.vt.dump();
  // Row 24 changes on the screen: nothing to show.
  writeAt(s, 24, 10, "hidden", 7, 0);
  s.placeCursor(3, 55);
  EXPECT_TRUE(rig.show(s).empty());
  // A cursor on row 24 or 25 shows on the bottom row; the footer is drawn where it shows.
  writeAt(s, 25, 2, "[Esc] Done", 15, 0);
  s.placeCursor(24, 30);
  rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "footer changed, cursor on row 24");
  EXPECT_EQ(rig.vt.cursorRow(), 24);
  EXPECT_EQ(rig.vt.text(24, 2, 10), "[Esc] Done");
  s.placeCursor(25, 3);
  rig.show(s);
  EXPECT_EQ(rig.vt.cursorRow(), 24);
  EXPECT_EQ(rig.vt.cursorCol(), 3);
}

// 24 rows less a multiplexer's status line: every field's row, and neither the bottom rule nor
// the footer.
TEST(TerminalRender, A23RowWindowShowsRowsOneTo23AndLeavesOutTheRuleAndTheFooter) {
  Rig rig(capsFor("xterm-256color"), true, 23, 80);
  Screen s = everyRow();
  rig.show(s);
  expectShows(rig, s, true, Colours::kFull, "23 rows");
  EXPECT_EQ(rig.vt.text(1, 24, 16), "Set Up Procedure");
  EXPECT_EQ(rig.vt.text(23, 2, 6), "row 23") << rig.vt.dump();
  // Rows 24 and 25 change on the screen: nothing to show.
  writeAt(s, 24, 10, "hidden", 7, 0);
  writeAt(s, 25, 2, "[Esc] Done", 15, 0);
  s.placeCursor(3, 55);
  EXPECT_TRUE(rig.show(s).empty());
  // A cursor below the window shows on its bottom row.
  s.placeCursor(24, 1);
  rig.show(s);
  EXPECT_EQ(rig.vt.cursorRow(), 23);
  EXPECT_EQ(rig.vt.cursorCol(), 1);
  expectShows(rig, s, true, Colours::kFull, "cursor on row 24");
}

TEST(TerminalRender, GoingBetween23To25RowsRepaintsTheWholeWindowInItsLayout) {
  Screen s = everyRow();
  for (bool invalidated : {true, false}) {
    SCOPED_TRACE(invalidated ? "invalidated" : "only the size changes");
    Rig rig(capsFor("xterm-256color"), true, 25, 80);
    rig.show(s);
    for (int rows : {24, 25, 23, 24, 23, 25}) {
      rig.vt.resize(rows, 80);
      rig.vt.feed("\x1b[m\x1b[H\x1b[2J");  // whatever the emulator kept after the resize
      if (invalidated) rig.renderer.invalidate();
      rig.show(s);
      expectShows(rig, s, true, Colours::kFull, std::to_string(rows) + " rows");
      if (rows == 23) {
        EXPECT_EQ(rig.vt.text(23, 2, 6), "row 23");
      } else {
        EXPECT_EQ(rig.vt.text(rows, 55, 24), "Quillorant International");
      }
    }
  }
}

TEST(TerminalRender, AClippedWindowShowsWhatItHoldsOfTheScreen) {
  Screen s = everyRow();
  for (auto [rows, cols] : {std::pair{22, 80}, std::pair{25, 79}, std::pair{24, 60}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    Rig rig(capsFor("xterm-256color"), true, rows, cols);
    rig.clip(true);
    rig.show(s);
    expectShows(rig, s, true, Colours::kFull, "clipped");
    rig.clip(false);
    rig.show(s);
    EXPECT_NE(rig.vt.text((rows + 1) / 2).find("80x23"), std::string::npos) << rig.vt.dump();
  }
}

// The end of a run: a blank last screen is cleared in the terminal's own colours with the cursor
// where the screen has it; a screen with text on it (the error screen) stays as it is shown.
TEST(TerminalRender, ABlankEndScreenIsLeftInTheTerminalsOwnColours) {
  for (const char* term : {"xterm-256color", "linux", "vt100", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    for (auto [rows, cols] : {std::pair{25, 80}, std::pair{23, 80}, std::pair{30, 100}}) {
      SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
      Rig rig(capsFor(term), true, rows, cols);
      rig.show(everyRow());
      Screen blank;
      blank.setColours(7, 0);
      blank.clear();
      rig.show(blank);
      const std::string end = rig.renderer.blankEndSequence(blank);
      ASSERT_FALSE(end.empty());
      rig.vt.feed(end);
      for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
          const TermCell& cell = rig.vt.cell(r, c);
          ASSERT_TRUE(cell.ch == U' ' && cell.bg.kind == TermColour::Kind::kDefault &&
                      cell.fg.kind == TermColour::Kind::kDefault && !cell.reverse && !cell.bold)
              << "row " << r << " col " << c << "\n"
              << rig.vt.dump();
        }
      }
      EXPECT_EQ(rig.vt.cursorRow(), 1);
      EXPECT_EQ(rig.vt.cursorCol(), 1);
      // The cursor stays where the screen has it.
      blank.placeCursor(20, 5);
      rig.vt.feed(rig.renderer.blankEndSequence(blank));
      EXPECT_EQ(rig.vt.cursorRow(), std::min(20, rows));
      EXPECT_EQ(rig.vt.cursorCol(), 5);
    }
  }
  // Text anywhere, or blanks in more than one pair of colours: nothing.
  Screen error;
  error.setColours(0, 7);
  error.clear();
  writeAt(error, 10, 27, "Cannot Access CONFIG File.", 0, 7);
  Rig rig(capsFor("xterm-256color"), true);
  EXPECT_EQ(rig.renderer.blankEndSequence(error), "");
  Screen banded;
  banded.clear();
  writeAt(banded, 3, 55, std::string(25, ' '), 0, 7);
  EXPECT_EQ(rig.renderer.blankEndSequence(banded), "");
  EXPECT_EQ(rig.renderer.blankEndSequence(everyRow()), "");
}

struct RandomCase {
  const char* term;
  bool utf8;
  int rows, cols;
};

void PrintTo(const RandomCase& c, std::ostream* os) {
  *os << c.term << (c.utf8 ? " utf-8 " : " ascii ") << c.cols << "x" << c.rows;
}

class RandomChanges : public testing::TestWithParam<RandomCase> {};

// Random writes, colours, clears and cursor moves, each presented: the emulator always shows the
// model. Catches wrong motions, stale colours and cells the diff forgot.
TEST_P(RandomChanges, LeaveTheTerminalShowingTheModel) {
  const RandomCase& p = GetParam();
  Rig rig(capsFor(p.term), p.utf8, p.rows, p.cols);
  Colours colours = rig.renderer.caps().colors > 0 ? Colours::kFull : Colours::kNone;
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Codes the screen stores rather than acts on; ASCII and the rule where UTF-8 is not spoken.
  std::string codes;
  for (int c = 0; c < 256; ++c) {
    bool acts = c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31);
    if (acts) continue;
    if (!p.utf8 && !(c == 0 || (c >= 32 && c < 127) || c == 196)) continue;
    codes += static_cast<char>(c);
  }
  const int kFg[] = {0, 6, 7, 15, 1, 4, 9, 14};
  Screen s;
  s.clear();
  for (int step = 0; step < 300; ++step) {
    int changes = pick(1, step % 50 == 0 ? 60 : 4);
    for (int i = 0; i < changes; ++i) {
      int what = pick(0, 99);
      if (what < 2) {
        s.setColours(kFg[pick(0, 7)], pick(0, 7));
        s.clear();
      } else if (what < 8) {
        s.placeCursor(pick(1, 25), pick(1, 80), pick(0, 3) == 0);
      } else {
        s.placeCursor(pick(1, 25), pick(1, 80));
        s.setColours(kFg[pick(0, 7)], pick(0, 3) == 0 ? pick(0, 7) : 0);
        std::string text;
        int n = pick(1, 12);
        for (int k = 0; k < n; ++k)
          text += codes[static_cast<std::size_t>(pick(0, static_cast<int>(codes.size()) - 1))];
        s.write(text);
      }
    }
    rig.show(s);
    expectShows(rig, s, p.utf8, colours, std::string(p.term) + " step " + std::to_string(step));
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomChanges,
    testing::Values(
        RandomCase{"xterm-256color", true, 25, 80}, RandomCase{"xterm-256color", false, 25, 80},
        RandomCase{"xterm-256color", true, 30, 100}, RandomCase{"xterm-256color", true, 24, 80},
        RandomCase{"xterm-256color", true, 24, 100}, RandomCase{"xterm", false, 25, 80},
        RandomCase{"screen-256color", true, 24, 80}, RandomCase{"screen-256color", true, 30, 100},
        RandomCase{"vt100", false, 24, 80}, RandomCase{"screen-256color", true, 25, 80},
        RandomCase{"tmux-256color", true, 23, 80}, RandomCase{"vt100", false, 23, 80},
        RandomCase{"linux", true, 25, 80}, RandomCase{"vt100", false, 25, 80},
        RandomCase{"no-such-terminal", true, 25, 80}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name)
        if (c == '-') c = '_';
      name += info.param.utf8 ? "_utf8" : "_ascii";
      return name + "_" + std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
    });

}  // namespace
