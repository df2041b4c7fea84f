#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace console;

namespace {

// The codes of one row's cells from `from` to `to`, as the screen stores them.
std::string rowText(const Screen& s, int row, int from = 1, int to = Screen::kCols) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.cell(row, c).code);
  return out;
}

bool everyCellIs(const Screen& s, Cell want) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c)
      if (s.cell(r, c) != want) return false;
  return true;
}

struct Cursor {
  int row;
  int column;  // as shown
  bool pastRowEnd;
  bool operator==(const Cursor&) const = default;
};

Cursor cursorOf(const Screen& s) {
  return {s.cursorRow(), s.cursorShownColumn(), s.cursorPastRowEnd()};
}

std::ostream& operator<<(std::ostream& os, const Cursor& c) {
  return os << "(" << c.row << "," << c.column << (c.pastRowEnd ? ", past the row's end)" : ")");
}

}  // namespace

TEST(Screen, StartsBlankInLightGreyOnBlackWithTheCursorHiddenAtHome) {
  Screen s;
  EXPECT_TRUE(everyCellIs(s, Cell{32, 0x07}));
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
  EXPECT_FALSE(s.cursorVisible());
  EXPECT_EQ(s.attribute(), 0x07);
}

TEST(Screen, ClearUsesThePairInForceAndHomesTheCursor) {
  Screen s;
  s.placeCursor(12, 40);
  s.write("text");
  s.setColours(0, 7);
  s.clear();
  EXPECT_TRUE(everyCellIs(s, Cell{32, 0x70}));
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
}

TEST(Screen, WritesUseThePairInForceAndKeepEveryCode) {
  Screen s;
  s.setColours(15, 6);
  s.placeCursor(3, 10);
  s.write(std::string("A\x00\x08\xC4\xFF", 5));
  const Cell want[] = {{'A', 0x6F}, {0, 0x6F}, {8, 0x6F}, {0xC4, 0x6F}, {0xFF, 0x6F}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.cell(3, 10 + i), want[i]) << "column " << 10 + i;
  EXPECT_EQ(s.cell(3, 15), (Cell{32, 0x07}));  // untouched
  EXPECT_EQ(cursorOf(s), (Cursor{3, 15, false}));
}

TEST(Screen, ReadCellGivesTheCodeWithBlankAndZeroAs32AndMovesNothing) {
  Screen s;
  s.placeCursor(2, 1);
  s.write(std::string("x\x00\x08 \xB0", 5));
  const int want[] = {'x', 32, 8, 32, 0xB0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.readCell(2, 1 + i), want[i]) << "column " << 1 + i;
  EXPECT_EQ(cursorOf(s), (Cursor{2, 6, false}));
  // Outside the screen everything reads as a blank.
  for (auto [r, c] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-5, 1000}})
    EXPECT_EQ(s.readCell(r, c), 32) << r << "," << c;
}

// Before a write puts down any character, it decides where the text starts: a text longer than
// the cells left on the row starts on the next row, unless the cursor is on column 1. Every byte
// counts, control codes included.
TEST(Screen, WriteWrapsFirstWhenTheTextDoesNotFitTheRestOfTheRow) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    int firstRow, firstColumn;  // where the text's first character lands
    Cursor after;
  };
  const Case cases[] = {
      {"26 from column 55 fits exactly", 55, std::string(26, 'a'), 5, 55, {5, 80, true}},
      {"27 from column 55 moves down", 55, std::string(27, 'a'), 6, 1, {6, 28, false}},
      {"30 from column 55 moves down", 55, std::string(30, 'a'), 6, 1, {6, 31, false}},
      {"80 from column 1 fits", 1, std::string(80, 'a'), 5, 1, {5, 80, true}},
      {"100 from column 1 wraps by itself", 1, std::string(100, 'a'), 5, 1, {6, 21, false}},
      {"1 on column 80 fits", 80, "a", 5, 80, {5, 80, true}},
      {"2 on column 80 moves down", 80, "ab", 6, 1, {6, 3, false}},
      {"a bell counts as a cell", 78, "ab\x07", 5, 78, {5, 80, false}},
      {"one byte too many with a bell",
       78,
       "ab\x07"
       "c",
       6,
       1,
       {6, 4, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.placeCursor(5, c.column);
    s.write(c.text);
    EXPECT_EQ(s.readCell(c.firstRow, c.firstColumn), 'a');
    if (c.firstRow != 5) {
      EXPECT_EQ(rowText(s, 5), std::string(80, ' '));
    }
    EXPECT_EQ(cursorOf(s), c.after);
  }
}

TEST(Screen, PastTheRowsEndShowsOn80ReadsAs1AndALineEndAdvancesOneRowOnly) {
  Screen s;
  s.placeCursor(7, 71);
  s.write("0123456789");
  EXPECT_EQ(cursorOf(s), (Cursor{7, 80, true}));
  EXPECT_EQ(s.cursorColumn(), 1);

  Screen withLineEnd = s;
  withLineEnd.write("", true);
  EXPECT_EQ(cursorOf(withLineEnd), (Cursor{8, 1, false}));

  // The next character goes to column 1 of the next row, with no blank row between.
  s.write("x");
  EXPECT_EQ(s.readCell(8, 1), 'x');
  EXPECT_EQ(cursorOf(s), (Cursor{8, 2, false}));

  // No cells are left past the row's end, so any text, even a lone cursor move, starts with a
  // line end there.
  Screen lone = withLineEnd;
  lone.placeCursor(3, 80);
  lone.write("z");
  lone.write("\x1e");
  EXPECT_EQ(cursorOf(lone), (Cursor{3, 1, false}));

  // An empty text is not "longer than the cells left", so it moves nothing.
  Screen empty;
  empty.placeCursor(3, 80);
  empty.write("z");
  empty.write("");
  EXPECT_EQ(cursorOf(empty), (Cursor{3, 80, true}));
}

TEST(Screen, ALineEndOrAWrapOnRow25ScrollsUpAndBlanksRow25InThePairInForce) {
  struct Case {
    const char* name;
    int column;
    std::string text;
    bool lineEnd;
    std::string row24, row25;  // the rows' first cells afterwards
    Cursor after;
  };
  const Case cases[] = {
      {"line end", 1, "abc", true, "abc", "   ", {25, 1, false}},
      {"code 13", 1, "abc\r", false, "abc", "   ", {25, 1, false}},
      {"code 10", 1, "abc\n", false, "abc", "   ", {25, 1, false}},
      {"step 1 moves the text down", 79, "abc", false, " ", "abc ", {25, 4, false}},
      {"81 characters wrap by themselves",
       1,
       std::string(81, 'a'),
       false,
       std::string(80, 'a'),
       "a ",
       {25, 2, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.placeCursor(1, 1);
    s.write("top row");
    s.placeCursor(2, 1);
    s.write("second row");
    s.setColours(0, 7);
    s.placeCursor(25, c.column);
    s.write(c.text, c.lineEnd);
    EXPECT_EQ(rowText(s, 1, 1, 10), "second row");
    EXPECT_EQ(rowText(s, 24, 1, static_cast<int>(c.row24.size())), c.row24);
    EXPECT_EQ(rowText(s, 25, 1, static_cast<int>(c.row25.size())), c.row25);
    EXPECT_EQ(cursorOf(s), c.after);
    // The scrolled-in row is blank in the pair in force wherever nothing was written to it.
    for (int col = c.after.column; col <= 80; ++col) {
      ASSERT_EQ(s.cell(25, col), (Cell{32, 0x70})) << col;
    }
  }
  // A character written after the wrap lands on the fresh row 25, which is blank in the new pair.
  Screen s;
  s.placeCursor(25, 80);
  s.write("a");
  s.setColours(15, 0);
  s.write("b");
  EXPECT_EQ(s.readCell(24, 80), 'a');
  EXPECT_EQ(s.cell(25, 1), (Cell{'b', 0x0F}));
  EXPECT_EQ(s.cell(25, 2), (Cell{32, 0x0F}));
  EXPECT_EQ(cursorOf(s), (Cursor{25, 2, false}));
}

TEST(Screen, ActingControlCodesMoveOrRingAndStoreNothing) {
  struct Case {
    const char* name;
    int row, column;  // start; column 81 means past the row's end of that row
    std::string text;
    Cursor after;
    int bells;
  };
  const Case cases[] = {
      {"7 bell", 4, 10, "\x07", {4, 10, false}, 1},
      {"7 twice", 4, 10, "\x07\x07", {4, 10, false}, 2},
      {"9 from column 1", 4, 1, "\t", {4, 9, false}, 0},
      {"9 from column 8 writes one blank", 4, 8, "\t", {4, 9, false}, 0},
      {"9 from column 9 to 17", 4, 9, "\t", {4, 17, false}, 0},
      {"9 from column 72", 4, 72, "\t", {4, 73, false}, 0},
      {"9 from column 73 to past the row's end", 4, 73, "\t", {4, 80, true}, 0},
      {"9 from column 80", 4, 80, "\t", {4, 80, true}, 0},
      {"10 line end", 4, 10, "\n", {5, 1, false}, 0},
      {"13 line end", 4, 10, "\r", {5, 1, false}, 0},
      {"13 then 10 are two line ends", 4, 10, "\r\n", {6, 1, false}, 0},
      {"11 home", 4, 10, "\x0b", {1, 1, false}, 0},
      {"28 right", 4, 10, "\x1c", {4, 11, false}, 0},
      {"28 right from column 80", 4, 80, "\x1c", {5, 1, false}, 0},
      {"28 right from row 25 column 80 stays", 25, 80, "\x1c", {25, 80, false}, 0},
      {"29 left", 4, 10, "\x1d", {4, 9, false}, 0},
      {"29 left from column 1", 4, 1, "\x1d", {3, 80, false}, 0},
      {"29 left from row 1 column 1 stays", 1, 1, "\x1d", {1, 1, false}, 0},
      {"30 up", 4, 10, "\x1e", {3, 10, false}, 0},
      {"30 up from row 1 stays", 1, 10, "\x1e", {1, 10, false}, 0},
      {"31 down", 4, 10, "\x1f", {5, 10, false}, 0},
      {"31 down from row 25 stays", 25, 10, "\x1f", {25, 10, false}, 0},
      // Within one text the cursor can stand past the row's end (after 80 'p's written from
      // column 1); moves from there act from column 80, where the cursor shows.
      {"28 right from past the row's end", 4, 81, "\x1c", {5, 1, false}, 0},
      {"29 left from past the row's end", 4, 81, "\x1d", {4, 79, false}, 0},
      {"30 up from past the row's end", 4, 81, "\x1e", {3, 80, false}, 0},
      {"31 down from past the row's end", 4, 81, "\x1f", {5, 80, false}, 0},
      {"9 from past the row's end", 4, 81, "\t", {5, 9, false}, 0},
      {"13 from past the row's end", 4, 81, "\r", {5, 1, false}, 0},
      {"7 past the row's end stays there", 4, 81, "\x07", {4, 80, true}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool pastRowEnd = c.column > 80;
    const std::string prefix = pastRowEnd ? std::string(80, 'p') : "";
    Screen s;
    s.placeCursor(c.row, pastRowEnd ? 1 : c.column);
    Screen before = s;
    before.write(prefix);
    s.write(prefix + c.text);
    EXPECT_EQ(cursorOf(s), c.after);
    EXPECT_EQ(s.takeBells(), c.bells);
    EXPECT_EQ(s.takeBells(), 0);
    // Only the tab writes anything, and only blanks.
    for (int r = 1; r <= Screen::kRows; ++r)
      for (int col = 1; col <= Screen::kCols; ++col)
        if (s.cell(r, col) != before.cell(r, col)) {
          ASSERT_EQ(c.text, "\t") << r << "," << col;
        }
  }
}

TEST(Screen, TabWritesBlanksInThePairInForce) {
  Screen s;
  s.placeCursor(2, 3);
  s.setColours(0, 7);
  s.write("\tx");
  for (int c = 3; c <= 8; ++c) EXPECT_EQ(s.cell(2, c), (Cell{32, 0x70})) << c;
  EXPECT_EQ(s.cell(2, 9), (Cell{'x', 0x70}));
}

TEST(Screen, Code12AloneClearsTheScreen) {
  Screen s;
  s.placeCursor(9, 9);
  s.write("before");
  s.setColours(15, 6);
  s.write("\x0c");
  EXPECT_TRUE(everyCellIs(s, Cell{32, 0x6F}));
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
  s.write("after");
  EXPECT_EQ(rowText(s, 1, 1, 5), "after");
}

TEST(Screen, EveryOtherCodeIsStored) {
  std::string stored;
  for (int code = 0; code < 256; ++code) {
    if (code == 7 || code == 9 || code == 10 || code == 11 || code == 12 || code == 13 ||
        (code >= 28 && code <= 31))
      continue;
    stored += static_cast<char>(code);
  }
  ASSERT_EQ(stored.size(), 246u);
  Screen s;
  s.write(stored);
  std::string back = rowText(s, 1) + rowText(s, 2) + rowText(s, 3) + rowText(s, 4, 1, 6);
  EXPECT_EQ(back, stored);
  EXPECT_EQ(cursorOf(s), (Cursor{4, 7, false}));
  EXPECT_EQ(s.takeBells(), 0);
}

// actsOn names exactly the codes write does not store: written after a stored letter, each is
// either stored beside it, or stores nothing and leaves the cell free.
TEST(Screen, ActsOnNamesTheCodesWriteDoesNotStore) {
  int acting = 0;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const auto c = static_cast<std::uint8_t>(code);
    Screen s;
    s.placeCursor(12, 40);
    s.write("A");
    s.write(std::string(1, static_cast<char>(c)));
    const bool stored = s.cell(12, 41) == Cell{c, 0x07} && cursorOf(s) == (Cursor{12, 42, false});
    EXPECT_NE(Screen::actsOn(c), stored);
    acting += Screen::actsOn(c) ? 1 : 0;
  }
  EXPECT_EQ(acting, 10);
}

// Put stores every code, those write acts on included, with write's wrap and line-end rules.
TEST(Screen, PutStoresEveryCodeAsItStands) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  Screen s;
  s.setColours(0, 7);
  s.placeCursor(3, 1);
  s.put(all);
  std::string back;
  for (int r = 3; r <= 6; ++r) back += rowText(s, r);
  EXPECT_EQ(back.substr(0, 256), all);
  EXPECT_EQ(s.cell(3, 8), (Cell{7, 0x70}));
  EXPECT_EQ(cursorOf(s), (Cursor{6, 17, false}));
  EXPECT_EQ(s.takeBells(), 0);
  EXPECT_EQ(rowText(s, 1) + rowText(s, 2), std::string(160, ' '));  // nothing cleared or homed

  // A text longer than the cells left starts on the next row; a line end follows on request.
  Screen wrap;
  wrap.placeCursor(5, 79);
  wrap.put("\x0c\x0a\x0d");
  EXPECT_EQ(rowText(wrap, 6, 1, 3), "\x0c\x0a\x0d");
  EXPECT_EQ(rowText(wrap, 5), std::string(80, ' '));
  wrap.put("\x09", true);
  EXPECT_EQ(wrap.readCell(6, 4), 9);
  EXPECT_EQ(cursorOf(wrap), (Cursor{7, 1, false}));
}

TEST(Screen, AdvanceToColumn) {
  struct Case {
    const char* name;
    int row, column;  // start; column 81 means past the row's end
    int target;
    Cursor after;
    int firstBlank, lastBlank;  // columns of the cursor's row in the pair in force afterwards
  };
  const Case cases[] = {
      {"right of the cursor", 6, 5, 20, {6, 20, false}, 5, 19},
      {"on the cursor does nothing", 6, 20, 20, {6, 20, false}, 0, -1},
      {"left of the cursor takes a line end first", 6, 30, 20, {7, 20, false}, 1, 19},
      {"to column 80", 6, 79, 80, {6, 80, false}, 79, 79},
      {"past the row's end to column 1", 6, 81, 1, {7, 1, false}, 0, -1},
      {"past the row's end to column 10", 6, 81, 10, {7, 10, false}, 1, 9},
      {"on row 25 it scrolls", 25, 30, 5, {25, 5, false}, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s;
    s.setColours(0, 7);
    s.placeCursor(c.row, c.column > 80 ? 80 : c.column);
    if (c.column > 80) s.write("p");
    s.advanceToColumn(c.target);
    EXPECT_EQ(cursorOf(s), c.after);
    for (int col = 1; col <= 80; ++col) {
      const bool blank = col >= c.firstBlank && col <= c.lastBlank;
      EXPECT_EQ(s.cell(c.after.row, col).attr, blank ? 0x70 : 0x07) << col;
    }
  }
}

TEST(Screen, ShowingTheCursorSticks) {
  Screen s;
  s.placeCursor(3, 4);
  EXPECT_FALSE(s.cursorVisible());
  s.placeCursor(5, 6, true);
  EXPECT_TRUE(s.cursorVisible());
  s.placeCursor(7, 8);
  s.clear();
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
}

TEST(Screen, SetWindowHomesToItsTopAndLineEndsScrollOnlyItsRows) {
  Screen s;
  for (int r = 1; r <= 25; ++r) {
    s.placeCursor(r, 1);
    s.write(std::string(1, static_cast<char>('A' + r - 1)));
  }
  s.setWindow(5, 10);
  EXPECT_EQ(cursorOf(s), (Cursor{5, 1, false}));
  s.placeCursor(10, 3);
  s.write("", true);
  std::string column1;
  for (int r = 1; r <= 25; ++r) column1 += static_cast<char>(s.readCell(r, 1));
  EXPECT_EQ(column1, "ABCDFGHIJ KLMNOPQRSTUVWXY");
  EXPECT_EQ(cursorOf(s), (Cursor{10, 1, false}));

  s.setWindow(1, 25);
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
  EXPECT_EQ(s.windowTop(), 1);
  EXPECT_EQ(s.windowBottom(), 25);
}

// Arguments beyond what the program passes are clamped, so nothing leaves the 25x80 grid.
TEST(Screen, OutOfRangeArgumentsAreClampedOntoTheGrid) {
  Screen s;
  s.placeCursor(0, 0);
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));
  s.placeCursor(99, 200);
  EXPECT_EQ(cursorOf(s), (Cursor{25, 80, false}));
  s.placeCursor(-3, -3);
  EXPECT_EQ(cursorOf(s), (Cursor{1, 1, false}));

  s.setColours(99, 99);
  EXPECT_EQ(s.attribute(), 0x7F);
  s.setColours(-1, -1);
  EXPECT_EQ(s.attribute(), 0x00);

  s.setWindow(30, -4);
  EXPECT_GE(s.windowTop(), 1);
  EXPECT_LE(s.windowBottom(), 25);
  EXPECT_LE(s.windowTop(), s.windowBottom());
  s.setWindow(-10, 99);
  EXPECT_EQ(s.windowTop(), 1);
  EXPECT_EQ(s.windowBottom(), 25);

  s.advanceToColumn(500);
  EXPECT_EQ(s.cursorShownColumn(), 80);
  s.advanceToColumn(-500);
  EXPECT_EQ(cursorOf(s), (Cursor{2, 1, false}));
}
