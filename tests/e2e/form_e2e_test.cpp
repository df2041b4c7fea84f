// The form as a terminal shows it, and a short editing session through it that ends in a save.
//
// Set SETUP_E2E_CAPTURE to a file name to have the painted form written there as a cell capture
// (the input of the screen_svg tool, which draws the picture in docs/).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

const std::string kRule = "\xe2\x94\x80";  // U+2500, the form's rule character

std::string rule(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kRule;
  return s;
}

struct Text {
  int row, col;
  std::string text;  // UTF-8
  PcColours colours;
};

// Every text the painted form shows, with its colours, for the sample configuration.
std::vector<Text> formTexts() {
  const PcColours white{15, 0}, grey{7, 0}, brown{6, 0};
  std::vector<Text> texts = {
      {1, 24, "VORN Tessaline Set Up Procedure", white},
      {1, 66, "Revision 1.1", brown},
      {2, 2, "VORN Network Access ", grey},
      {2, 22, rule(58), brown},
      {18, 2, "Set-Up Parameters ", grey},
      {18, 20, rule(60), brown},
      {24, 2, rule(78), brown},
      {25, 2, "[Esc] Menu", grey},
      {25, 55, "Quillorant International", brown},
  };
  const auto values = sampleValues();
  for (int i = 0; i < 11; ++i) {
    texts.push_back({3 + 2 * i, 20, std::string(kFieldLabels[i]), grey});
    // Field 1 is being visited: its band is painted in the editor's colours, below.
    if (i > 0 && !values[i].empty()) texts.push_back({3 + 2 * i, 55, values[i], grey});
  }
  return texts;
}

// Columns a..b of a row hold blanks in normal colours.
void expectBlank(const VtermScreen& s, int row, int a, int b) {
  for (int c = a; c <= b; ++c) {
    ASSERT_EQ(s.ch(row, c), U' ') << "row " << row << " col " << c;
    ASSERT_EQ(pcColours(s.cell(row, c)).bg, 0) << "row " << row << " col " << c;
  }
}

void writeCaptureIfAsked(const VtermScreen& s) {
  const char* path = std::getenv("SETUP_E2E_CAPTURE");
  if (!path || !*path) return;
  std::ofstream out(path, std::ios::binary);
  out << s.capture();
  EXPECT_TRUE(out.good()) << "cannot write the capture to " << path;
}

}  // namespace

TEST(Form, IsPaintedWithItsTextsRulesColoursAndTheBandOfFieldOne) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  const VtermScreen& s = t.screen();
  for (const Text& x : formTexts()) {
    int width = 0;
    for (unsigned char c : x.text) width += (c & 0xC0) != 0x80;
    EXPECT_EQ(s.text(x.row, x.col, width), x.text) << "row " << x.row << "\n" << t.report();
    for (int c = x.col; c < x.col + width; ++c) {
      ASSERT_EQ(pcColours(s.cell(x.row, c)), x.colours) << "row " << x.row << " col " << c;
    }
  }
  // Field 1: its value left-aligned in a black-on-grey band of 25 cells, the cursor on the first.
  EXPECT_EQ(s.text(3, 55, 25), "5551234" + std::string(18, ' '));
  for (int c = 55; c <= 79; ++c) {
    ASSERT_EQ(pcColours(s.cell(3, c)), (PcColours{0, 7})) << "col " << c;
  }
  expectBlank(s, 3, 80, 80);
  expectBlank(s, 1, 1, 23);
  expectBlank(s, 1, 55, 65);
  expectBlank(s, 5, 62, 80);
  for (int row : {4, 6, 8, 10, 12, 14, 16, 20, 22}) expectBlank(s, row, 1, 80);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorCol(), 55);
  writeCaptureIfAsked(s);
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

TEST(Form, ASessionEditsSeveralFieldsIsRefusedOnceAndSaves) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  auto at = [](int row, int col) {
    return [=](const VtermScreen& s) { return s.cursorRow() == row && s.cursorCol() == col; };
  };
  auto shows = [](int row, std::string text) {
    return [=](const VtermScreen& s) {
      return s.text(row, 55, static_cast<int>(text.size())) == text;
    };
  };

  // Field 1 "5551234": Backspace on the 1 removes the 5 before it; a 9 then makes six
  // characters, which Enter refuses with the bell, and the stored value comes back.
  for (int col : {56, 57, 58}) t.press(xterm::kRight, at(3, col), "Right");
  t.press(xterm::kBackspace, shows(3, "551234 "), "Backspace");
  EXPECT_EQ(t.screen().cursorCol(), 57);
  t.press("9", shows(3, "559234 "), "typed 9");
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.bells() == 1; }, "the bell");
  ASSERT_TRUE(t.waitFor(
      [](const VtermScreen& s) {
        return s.text(3, 55, 8) == "5551234 " && s.cursorRow() == 3 && s.cursorCol() == 55;
      },
      "field 1 offered again with its stored value"));
  t.press(xterm::kEnd, at(3, 79), "End");
  t.press(xterm::kHome, at(3, 55), "Home");
  for (int col = 56; col <= 62; ++col) t.press(xterm::kRight, at(3, col), "Right");
  t.type("8");
  t.press(xterm::kEnter, at(5, 55), "field 2");
  // Field 1 is left in normal colours.
  EXPECT_EQ(pcColours(t.screen().cell(3, 55)), (PcColours{7, 0}));

  // Field 2: Del blanks it, a new number, Tab on.
  t.press(xterm::kDel, shows(5, std::string(25, ' ')), "field 2 blanked");
  t.type("4443333");
  t.press(xterm::kTab, at(7, 55), "field 3");
  // Field 3: Shift-Tab goes back without a check; Down comes forward again.
  t.press(xterm::kShiftTab, at(5, 55), "back to field 2");
  EXPECT_EQ(t.screen().text(5, 55, 8), "4443333 ");
  t.press(xterm::kDown, at(7, 55), "field 3 again");
  t.type("x1");
  t.press(xterm::kDown, at(9, 55), "field 4");
  // Field 4: a 2 over the 1.
  t.type("2");
  t.press(xterm::kEnter, at(11, 55), "field 5");
  // Field 5: a leading blank before 300 is accepted and dropped.
  t.press(xterm::kDel, shows(11, "    "), "field 5 blanked");
  t.type(" 300");
  t.press(xterm::kEnter, at(13, 55), "field 6");
  EXPECT_EQ(t.screen().text(11, 55, 4), " 300");
  // Field 6: a lower-case t is shown and stored as T; then Up from field 7 back to it.
  t.type("t");
  t.press(xterm::kEnter, at(15, 55), "field 7");
  t.press(xterm::kUp, at(13, 55), "back to field 6");
  EXPECT_EQ(t.screen().text(13, 55, 1), "T");
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.bells(), 1);

  std::vector<std::string> saved = sampleValues();
  saved[0] = "55512348";
  saved[1] = "4443333";
  saved[2] = "X1";
  saved[3] = "2";
  saved[4] = "300";
  saved[5] = "T";
  EXPECT_EQ(t.file(), configBytes(saved));
}

TEST(Form, ValuesHoldingControlBytesShowTheirGlyphsAndNeverReachTheTerminalAsControls) {
  // ESC [ 2 J would clear the screen, 0x9B is an 8-bit CSI: on the form they are characters.
  std::vector<std::string> values = sampleValues();
  values[1] = "\x1b[2J\x01\x08\x9b";
  SetupRunOptions o;
  o.config = configBytes(values);
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  EXPECT_EQ(t.screen().text(5, 55, 8), "\u2190[2J\u263a\u25d8\u00a2 ") << t.report();
  EXPECT_EQ(t.screen().text(1, 24, 31), "VORN Tessaline Set Up Procedure");
  EXPECT_EQ(t.screen().text(3, 20, 35), "Primary Telco Number...............");
  // Passing over the field with Down and back keeps every byte.
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(
      xterm::kDown, [](const VtermScreen& s) { return s.cursorRow() == 7; }, "field 3");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
  EXPECT_EQ(t.file(), configBytes(values));
}

TEST(Form, ATypedCharacterCostsAFewBytesNotARedraw) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  for (char c : std::string("987")) {
    const size_t before = t.pty().output().size();
    t.type(std::string(1, c));
    ASSERT_TRUE(t.waitQuiet());
    EXPECT_LE(t.pty().output().size() - before, 24u) << t.report();
  }
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

// Every byte the console would act on, in values from the file: each shows as its code page 437
// glyph in its own cell, rings nothing, and a visit that passes over or types into the field keeps
// the other bytes as they were.
TEST(Form, ActingControlBytesInValuesShowAsGlyphsAndSurviveVisitsAndTheSave) {
  std::vector<std::string> values = sampleValues();
  values[0] = "555\a12\t3\n4";  // bell, tab, line feed
  values[1] =
      "\x0b\x0c\x1c\x1d\x1e\x1f\x1b"
      "A";                              // home, clear, the four cursor moves, Esc
  values[2] = "\t\a\n\rz";              // a CR after an LF is part of the value
  values[9] = std::string(25, '\x0c');  // a band full of clears
  SetupRunOptions o;
  o.config = configBytes(values);
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  const VtermScreen& s = t.screen();
  EXPECT_EQ(s.text(3, 55, 11), "555\u202212\u25cb3\u25d94 ") << t.report();
  EXPECT_EQ(s.text(5, 55, 9), "\u2642\u2640\u221f\u2194\u25b2\u25bc\u2190A ");
  EXPECT_EQ(s.text(7, 55, 6), "\u25cb\u2022\u25d9\u266az ");
  std::string clears;
  for (int i = 0; i < 25; ++i) clears += "\u2640";
  EXPECT_EQ(s.text(21, 55, 25), clears);
  expectBlank(s, 21, 80, 80);
  EXPECT_EQ(s.text(1, 24, 31), "VORN Tessaline Set Up Procedure");
  EXPECT_EQ(s.text(25, 2, 10), "[Esc] Menu");
  for (int row : {4, 6, 8, 22}) expectBlank(s, row, 1, 80);
  EXPECT_EQ(t.bells(), 0);
  // None of those bytes reached the terminal as a control.
  EXPECT_EQ(t.pty().output().find_first_of("\x0b\x0c\x1c\x1d\x1e\x1f"), std::string::npos);
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorCol(), 55);

  auto on = [](int row) {
    return [=](const VtermScreen& v) { return v.cursorRow() == row && v.cursorCol() == 55; };
  };
  t.press(xterm::kDown, on(5), "field 2");
  t.press(xterm::kDown, on(7), "field 3");
  // Field 3: an x over the tab; the bytes after it stay.
  t.type("x");
  t.press(xterm::kEnter, on(9), "field 4");
  EXPECT_EQ(s.text(7, 55, 6), "X\u2022\u25d9\u266az ");
  for (int row = 9; row < 21; row += 2) t.press(xterm::kDown, on(row + 2), "next field");
  t.press(xterm::kDown, on(23), "field 11");
  EXPECT_EQ(s.text(21, 55, 25), clears);
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(t.bells(), 0);
  values[2] = "X\a\n\rz";
  EXPECT_EQ(t.file(), configBytes(values));
}

namespace {

// Keys the form refuses with the bell, each changing nothing on the screen or in the field, and
// then a key it takes into field 1.
struct BellCase {
  const char* name;
  std::vector<std::string> refused;
  std::string accepted;
  char stored;  // what the accepted key stores as field 1's first character
};

void PrintTo(const BellCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::string> eachByte(const std::string& bytes) {
  std::vector<std::string> keys;
  for (char c : bytes) keys.emplace_back(1, c);
  return keys;
}

// The glyph of each control code (a UTF-8 heart is code 3's), typed as a character.
std::vector<std::string> glyphsOfControlCodes() {
  std::vector<std::string> keys;
  for (int code = 1; code < 128; code = code == 31 ? 127 : code + 1) {
    keys.emplace_back();
    charset::appendUtf8(keys.back(), charset::cp437ToUnicode(static_cast<std::uint8_t>(code)));
  }
  return keys;
}

const BellCase kBellCases[] = {
    // Ctrl-J, Ctrl-K, Ctrl-L and Ctrl-\ to Ctrl-_ would move the cursor off the field or clear
    // the screen.
    {"cursor_controls", eachByte("\x0a\x0b\x0c\x1c\x1d\x1e\x1f"), "9", '9'},
    // The glyphs would store control bytes; Ctrl-C, the key that types code 3, still stores it.
    {"glyphs_of_control_codes", glyphsOfControlCodes(), std::string(xterm::kCtrlC), '\x03'},
};

}  // namespace

class FormBell : public testing::TestWithParam<BellCase> {};

TEST_P(FormBell, RefusesEachKeyAndChangesNothing) {
  const BellCase& c = GetParam();
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  const std::string before = t.screen().capture();
  int bells = 0;
  for (const std::string& key : c.refused) {
    ++bells;
    t.press(
        key, [&](const VtermScreen& s) { return s.bells() == bells; },
        "the bell for key " + std::to_string(bells));
  }
  ASSERT_TRUE(t.waitQuiet());
  EXPECT_EQ(t.screen().capture(), before) << t.report();
  const char32_t shown = charset::cp437ToUnicode(static_cast<std::uint8_t>(c.stored));
  t.press(
      c.accepted, [&](const VtermScreen& s) { return s.ch(3, 55) == shown && s.cursorCol() == 56; },
      "the accepted key typed into field 1");
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
  EXPECT_EQ(t.bells(), bells);
  std::vector<std::string> saved = sampleValues();
  saved[0][0] = c.stored;
  EXPECT_EQ(t.file(), configBytes(saved));
}

INSTANTIATE_TEST_SUITE_P(Form, FormBell, testing::ValuesIn(kBellCases),
                         [](const auto& info) { return std::string(info.param.name); });
