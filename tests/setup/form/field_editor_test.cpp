#include "setup/form/field_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/text_console.h"
#include "tests/setup/form/app_test_support.h"

using namespace console;
using namespace setup;

namespace {

using namespace keys;

constexpr int kRow = 5;
constexpr int kFirst = 55;
constexpr std::uint8_t kEditing = 0x70;
constexpr std::uint8_t kNormal = 0x07;

// One visit of a field at row 5, column 55, on a cleared screen.
struct Visit {
  RecordingBackend keyboard;
  TextConsole console{keyboard};
  EditorState state;
  EditEnd end{};

  Visit(const std::string& value, int width, const std::vector<KeyString>& keys) : keyboard(keys) {
    console.setWindow(1, 25);
    console.clear();
    state.row = kRow;
    state.column = kFirst;
    state.width = width;
    state.text = value;
  }
  Visit& run() {
    end = FieldEditor{console, state}.edit();
    return *this;
  }
  std::string band() const {
    return cellsOf(console.screen(), kRow, kFirst, kFirst + state.width - 1);
  }
};

struct EditCase {
  const char* name;
  std::string value;
  int width;
  std::vector<KeyString> keys;
  std::string text;  // returned
  KeyString key;     // returned
  int bells;
};

// Named in test output by its name, not by its bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.name;
}

const EditCase kEditCases[] = {
    {"TypedLettersBecomeCapitals", "", 25, cat({typed("abc"), {enter}}), "ABC", enter, 0},
    {"TypingReplacesFromTheFirstCell", "12345", 25, cat({typed("ab"), {enter}}), "AB345", enter, 0},
    {"LastCellThenBellThenReplace", "", 4, cat({typed("1234"), typed("5"), typed("6"), {enter}}),
     "1236", enter, 1},
    {"RightFromLastCellThenTypedGetsBell", "12", 4, {end, right, "x", enter}, "12", enter, 1},
    {"RightOnePastGetsBell", "12", 4, {end, right, right, enter}, "12", enter, 1},
    {"LeftAtFirstCellGetsBell", "12", 4, {left, "x", enter}, "X2", enter, 1},
    {"BackspaceAtFirstCellGetsBell", "12", 4, {backspace, enter}, "12", enter, 1},
    {"BackspaceRemovesLeftOfCursor",
     "12345",
     25,
     {right, right, right, backspace, enter},
     "1245",
     enter,
     0},
    {"BackspaceOnePastRemovesLastCell", "1234", 4, {end, right, backspace, enter}, "123", enter, 0},
    {"BackspaceThenTypeOnTheFreedCell",
     "1234",
     4,
     {end, right, backspace, "9", enter},
     "1239",
     enter,
     0},
    {"LeftWhileOnePastStaysOnLastCell", "", 4, cat({typed("1234"), {left}, typed("9"), {enter}}),
     "1239", enter, 0},
    {"DelBlanksTheField", "12345", 25, {right, del, enter}, "", enter, 0},
    {"DelPutsCursorOnFirstCell", "12345", 25, {end, del, "7", enter}, "7", enter, 0},
    {"EndGoesToLastCell", "12", 25, {end, "x", enter}, "12" + std::string(22, ' ') + "X", enter, 0},
    {"HomeGoesToFirstCell", "12", 25, {right, right, home, "x", enter}, "X2", enter, 0},
    {"LeadingBlanksStayTrailingGo", "", 25, cat({typed("  7  "), {enter}}), "  7", enter, 0},
    {"ShiftTabEndsWithUp", "1", 4, {"2", shiftTab}, "2", up, 0},
    {"UpEnds", "1", 4, {up}, "1", up, 0},
    {"DownEnds", "1", 4, {down}, "1", down, 0},
    {"TabEnds", "1", 4, {tab}, "1", tab, 0},
    {"UnnamedExtendedKeyGetsBell",
     "1",
     4,
     {f1, key::extended(key::scan::kIns), enter},
     "1",
     enter,
     2},
    {"MultiByteKeyGetsBell", "1", 4, {"\xe2\x82", enter}, "1", enter, 1},
    // Extended keys whose scan code is a lower-case letter are turned like letters.
    {"CtrlF10ActsAsHome",
     "12345",
     25,
     {right, right, key::extended(103), "x", enter},
     "X2345",
     enter,
     0},
    {"AltF1ActsAsUp", "1", 4, {key::extended(104)}, "1", up, 0},
    {"AltF4ActsAsLeft",
     "12345",
     25,
     {right, right, key::extended(107), "x", enter},
     "1X345",
     enter,
     0},
    {"AltF6ActsAsRight", "12345", 25, {key::extended(109), "x", enter}, "1X345", enter, 0},
    {"AltF8ActsAsEnd", "1", 4, {key::extended(111), "x", enter}, "1  X", enter, 0},
    {"AltF9ActsAsDown", "1", 4, {key::extended(112)}, "1", down, 0},
    {"CtrlLeftActsAsDel", "12345", 25, {key::extended(115), enter}, "", enter, 0},
    {"OtherLowerCaseScanCodeGetsBell", "1", 4, {key::extended(97), enter}, "1", enter, 1},
    // Control characters are written like any other; the console stores most of them.
    {"CtrlAIsStored", "", 4, {"\x01", "\x02", enter}, "\x01\x02", enter, 0},
    {"CtrlGRingsAndStaysPut", "", 4, {"\x07", "x", enter}, "X", enter, 1},
    {"CtrlZGetsBellAndChangesNothing", "12", 4, {"\x1a", "x", enter}, "X2", enter, 1},
    // Refused control characters leave the cursor in the band: Backspace after them still
    // deletes left of where it stood.
    {"BackspaceAfterRefusedCursorControls",
     "1234",
     4,
     {end, "\x0a", "\x1d", backspace, enter},
     "124",
     enter,
     2},
    {"HighCodesStayAsTyped", "", 4, {"\x82", "\xe1", enter}, "\x82\xe1", enter, 0},
    // A value longer than its band comes back whole while the band stays as painted.
    {"LongValuePassedOverComesBackWhole",
     "ABCDEFGHIJ  ",
     4,
     {right, left, enter},
     "ABCDEFGHIJ",
     enter,
     0},
    // Typing, deleting or blanking in the band makes the band count, even where it ends as
    // painted.
    {"LongValueRetypedGivesTheBand", "ABCDEFGHIJ", 4, {"a", enter}, "ABCD", enter, 0},
    {"LongValueBlankedAndRetypedGivesTheBand", "12", 1, {del, "1", enter}, "1", enter, 0},
    {"LongValueDeletedAndRetypedGivesTheBand",
     "ABCDEFGHIJ",
     4,
     {end, right, backspace, "d", enter},
     "ABCD",
     enter,
     0},
    {"LongValueCursorMovesOnlyStayWhole",
     "ABCDEFGHIJ",
     4,
     {end, right, home, right, left, enter},
     "ABCDEFGHIJ",
     enter,
     0},
    {"LongValueRefusedKeyStaysWhole", "ABCDEFGHIJ", 4, {"\x0b", enter}, "ABCDEFGHIJ", enter, 1},
    {"LongValueWithControlCodesComesBackWhole",
     "a\tb\nc\x1c"
     "d\x07"
     "e",
     4,
     {end, home, enter},
     "a\tb\nc\x1c"
     "d\x07"
     "e",
     enter,
     0},
    {"LongValueWithControlCodesRetypedGivesTheBand",
     "a\tb\nc\x1c"
     "d",
     4,
     {right, right, "b", enter},
     "a\tB\n",
     enter,
     0},
    {"LongValueChangedGivesTheBand", "ABCDEFGHIJ", 4, {"x", enter}, "XBCD", enter, 0},
    {"LongValueBlankedGivesEmpty", "YES", 1, {del, enter}, "", enter, 0},
    {"LongValueLeftUpComesBackWhole", "YES", 1, {up}, "YES", up, 0},
    {"ValueWithControlCodeComesBackWhole", "ab\tcd", 25, {enter}, "ab\tcd", enter, 0},
    // A paste types its characters from the cursor as typed characters are, and never ends
    // the visit.
    {"PasteShort", "", 25, {key::pasted("555-1234"), enter}, "555-1234", enter, 0},
    {"PasteFillsTheBandExactly", "", 4, {key::pasted("2400"), enter}, "2400", enter, 0},
    // Filling the band leaves the sampled cursor column one past it, as typing into the last cell
    // does.
    {"PasteFillingTheBandThenTypedGetsBell",
     "",
     4,
     {key::pasted("2400"), "9", "8", enter},
     "2408",
     enter,
     1},
    {"PasteTooLongIsCutWithOneBell", "", 4, {key::pasted("123456789"), enter}, "1234", enter, 1},
    {"PasteTooLongForOneCell", "N", 1, {key::pasted("yes"), enter}, "Y", enter, 1},
    {"PasteOnePastTheFieldGetsOneBell",
     "1234",
     4,
     {end, right, key::pasted("99"), enter},
     "1234",
     enter,
     1},
    {"PasteUnmappableTakesNoCellAndRings",
     "",
     25,
     {key::pasted(std::string("A\0B\0\0C", 6)), enter},
     "ABC",
     enter,
     3},
    {"PasteUnmappableBeforeTheOverflow",
     "",
     4,
     {key::pasted(std::string("12\0"
                              "345\0",
                              7)),
      enter},
     "1234",
     enter,
     2},
    {"PasteMidFieldOvertypes",
     "12345678",
     25,
     {right, right, key::pasted("ab"), enter},
     "12AB5678",
     enter,
     0},
    {"PasteThenTypingGoesOnAfterIt",
     "12345",
     25,
     {right, key::pasted("ab"), "c", enter},
     "1ABC5",
     enter,
     0},
    {"PasteKeepsPcCodes", "", 4, {key::pasted("\x82\xe1\xff"), enter}, "\x82\xe1\xff", enter, 0},
    // Control codes must never act, nor confirm or end anything.
    {"PasteDropsControlCodes",
     "",
     25,
     {key::pasted("a\r\n\x1b\x7f\x07\x0c\x1a\x1f"
                  "b\t"
                  "c"),
      "x", enter},
     "ABCX",
     enter,
     0},
    {"PasteEmptyChangesNothing", "12", 4, {right, key::pasted(""), "x", enter}, "1X", enter, 0},
    {"PasteOfControlCodesOnlyChangesNothing",
     "ABCDEFGH",
     4,
     {key::pasted("\r\r"), enter},
     "ABCDEFGH",
     enter,
     0},
    {"LongValueRetypedByPasteGivesTheBand",
     "ABCDEFGHIJ",
     4,
     {key::pasted("ab"), enter},
     "ABCD",
     enter,
     0},
};

class EditCaseTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditCaseTest, ReturnsTextKeyAndBells) {
  const EditCase& c = GetParam();
  Visit v(c.value, c.width, c.keys);
  v.run();
  ASSERT_EQ(v.end, EditEnd::Left);
  EXPECT_EQ(v.state.text, c.text);
  EXPECT_EQ(v.state.lastKey, c.key);
  EXPECT_EQ(v.keyboard.bells(), c.bells);
  EXPECT_FALSE(v.keyboard.ranOut());
  // The visit ends with the band repainted in normal colours, cursor below the field.
  for (int col = kFirst; col < kFirst + c.width; ++col)
    EXPECT_EQ(v.console.screen().cell(kRow, col).attr, kNormal) << col;
  EXPECT_EQ(v.console.screen().cursorRow(), kRow + 1);
  EXPECT_EQ(v.console.screen().cursorShownColumn(), 1);
  EXPECT_EQ(v.console.screen().attribute(), kNormal);
  // Nothing is written outside the band.
  EXPECT_EQ(cellsOf(v.console.screen(), kRow, 1, kFirst - 1), std::string(kFirst - 1, ' '));
  EXPECT_EQ(cellsOf(v.console.screen(), kRow, kFirst + c.width, 80),
            std::string(81 - kFirst - c.width, ' '));
}

// The same keys arriving in one burst, all waiting before the first is handled: each is taken in
// turn with its own effect and bell, as when typed one by one.
TEST_P(EditCaseTest, AsABurstActsAsTypedOneByOne) {
  const EditCase& c = GetParam();
  Visit slow(c.value, c.width, c.keys);
  slow.run();
  Visit burst(c.value, c.width, {});
  burst.keyboard.addBatch(c.keys);
  burst.run();
  ASSERT_EQ(burst.end, EditEnd::Left);
  EXPECT_EQ(burst.state.text, slow.state.text);
  EXPECT_EQ(burst.state.lastKey, slow.state.lastKey);
  EXPECT_EQ(burst.keyboard.bells(), slow.keyboard.bells());
  EXPECT_FALSE(burst.keyboard.ranOut());
  EXPECT_EQ(cellsOf(burst.console.screen(), kRow, 1, 80),
            cellsOf(slow.console.screen(), kRow, 1, 80));
}

INSTANTIATE_TEST_SUITE_P(Keys, EditCaseTest, testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldEditor, EntryShowsTheValueInABandWithTheCursorOnItsFirstCell) {
  Visit v("ab", 25, {enter});
  v.run();
  const Screen& seen = v.keyboard.sights.at(0).screen;
  EXPECT_EQ(seen.cursorRow(), kRow);
  EXPECT_EQ(seen.cursorShownColumn(), kFirst);
  EXPECT_TRUE(seen.cursorVisible());
  EXPECT_EQ(cellsOf(seen, kRow, kFirst, kFirst + 24), "ab" + std::string(23, ' '));
  for (int col = kFirst; col < kFirst + 25; ++col)
    EXPECT_EQ(seen.cell(kRow, col).attr, kEditing) << col;
  EXPECT_EQ(seen.cell(kRow, kFirst + 25).attr, kNormal);
}

// The cursor the operator sees, per wait, for the peculiar cases at the band's end.
TEST(FieldEditor, CursorIsPulledBackOntoTheLastCell) {
  struct Case {
    const char* name;
    std::vector<KeyString> keys;
    std::vector<int> columns;  // cursor column at each wait
    std::vector<int> bells;    // bells rung before each wait
  } cases[] = {
      {"TypingIntoLastCell",
       {"1", "2", "3", "4", "5", "6", enter},
       {55, 56, 57, 58, 58, 58, 58},
       {0, 0, 0, 0, 0, 1, 1}},
      {"RightFromLastCell", {end, right, "x", enter}, {55, 58, 58, 58}, {0, 0, 0, 1}},
      {"BackspaceInMiddle", {right, right, backspace, enter}, {55, 56, 57, 56}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Visit v("1234", 4, c.keys);
    v.run();
    ASSERT_EQ(v.keyboard.sights.size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(v.keyboard.sights[i].row(), kRow) << i;
      EXPECT_EQ(v.keyboard.sights[i].column(), c.columns[i]) << i;
      EXPECT_EQ(v.keyboard.sights[i].bells, c.bells[i]) << i;
    }
  }
}

TEST(FieldEditor, BackspaceShiftsTheRestLeftAndKeepsEditingColours) {
  // 25 wide, 1 to 5, cursor on the 4: the 3 goes, the cursor stays on the 4.
  Visit v("12345", 25, {right, right, right, backspace, enter});
  v.run();
  const Screen& seen = v.keyboard.sights.at(4).screen;
  EXPECT_EQ(cellsOf(seen, kRow, kFirst, kFirst + 24), "1245" + std::string(21, ' '));
  EXPECT_EQ(seen.cursorShownColumn(), 57);
  EXPECT_EQ(seen.cell(kRow, kFirst).attr, kEditing);
  EXPECT_EQ(seen.cell(kRow, kFirst + 24).attr, kEditing);
  EXPECT_EQ(v.state.text, "1245");
}

TEST(FieldEditor, EscLeavesAtOnceWithoutReadingBack) {
  Visit v("12", 4, {"x", "y", esc, enter});
  v.run();
  EXPECT_EQ(v.end, EditEnd::Escaped);
  EXPECT_EQ(v.state.text, "");  // nothing returned
  EXPECT_EQ(v.band(), "XY  ");
  EXPECT_EQ(v.console.screen().cell(kRow, kFirst).attr, kEditing);
  EXPECT_EQ(v.console.screen().attribute(), kEditing);
}

TEST(FieldEditor, BatchTypedDuringHandlingIsTakenInTurn) {
  Visit v("", 4, {});
  v.keyboard.addBatch({"a", "b", "c"});
  v.keyboard.addBatch({"d"});
  v.keyboard.addBatch({enter});
  v.run();
  EXPECT_EQ(v.state.text, "ABCD");
  EXPECT_EQ(v.keyboard.bells(), 0);
}

// Every control character typed into a field: the keys the editor names aside, each is refused
// (bell, nothing changes), rings (Ctrl-G) or is stored as it stands.
TEST(FieldEditor, TypedControlCharacters) {
  const std::string refused = "\x0a\x0b\x0c\x1a\x1c\x1d\x1e\x1f";
  const std::string keysNamed = "\x08\x09\x0d\x1b";
  for (int code = 1; code < 32; ++code) {
    if (keysNamed.find(static_cast<char>(code)) != std::string::npos) continue;
    SCOPED_TRACE(code);
    const KeyString k = key::character(static_cast<unsigned char>(code));
    Visit v("ABCD", 4, {right, k, enter});
    v.run();
    const Screen& before = v.keyboard.sights.at(1).screen;
    const Screen& after = v.keyboard.sights.at(2).screen;
    if (code == 7 || refused.find(static_cast<char>(code)) != std::string::npos) {
      EXPECT_EQ(v.keyboard.bells(), 1);
      EXPECT_EQ(v.state.text, "ABCD");
      for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c)
          ASSERT_EQ(after.cell(r, c), before.cell(r, c)) << r << "," << c;
      EXPECT_EQ(after.cursorRow(), kRow);
      EXPECT_EQ(after.cursorShownColumn(), kFirst + 1);
    } else {
      EXPECT_EQ(v.keyboard.bells(), 0);
      EXPECT_EQ(v.state.text, "A" + k + "CD");
      EXPECT_EQ(after.cursorShownColumn(), kFirst + 2);
    }
  }
}

// Each code the console would act on, put into a band of each width: it stands in its cell, the
// band shows it, and it comes back as it was, whether the visit changes nothing, types or deletes.
TEST(FieldEditor, ControlCodesInAValuePassThroughAVisit) {
  const std::string acting = "\x07\x09\x0a\x0b\x0c\x0d\x1c\x1d\x1e\x1f\x1b";
  for (int width : {1, 4, 15, 25}) {
    for (char code : acting) {
      // The code in every other cell, starting with the first: first and last cells included.
      std::string value;
      for (int i = 0; i < width; ++i) value += i % 2 == 0 ? code : static_cast<char>('a' + i);
      SCOPED_TRACE("width " + std::to_string(width) + " code " + std::to_string(code));
      std::string typedOver = value;
      typedOver[0] = 'Z';
      std::string deleted = value.substr(1);
      while (!deleted.empty() && deleted.back() == ' ') deleted.pop_back();
      struct Script {
        std::vector<KeyString> keys;
        std::string text;
      } scripts[] = {
          {{end, home, enter}, value},
          {{"z", enter}, typedOver},
          {{right, backspace, enter}, deleted},
      };
      for (const Script& script : scripts) {
        Visit v(value, width, script.keys);
        v.run();
        const Screen& entry = v.keyboard.sights.at(0).screen;
        EXPECT_EQ(cellsOf(entry, kRow, kFirst, kFirst + width - 1), value);
        EXPECT_EQ(cellsOf(entry, kRow, 1, kFirst - 1), std::string(kFirst - 1, ' '));
        EXPECT_EQ(cellsOf(entry, kRow + 1, 1, 80), std::string(80, ' '));
        EXPECT_EQ(entry.cursorShownColumn(), kFirst);
        EXPECT_EQ(v.state.text, script.text);
        EXPECT_EQ(v.band().substr(0, script.text.size()), script.text);  // shown as stored
        EXPECT_EQ(v.keyboard.bells(), 0);
      }
    }
  }
}

TEST(FieldEditor, KeysArrivingWithAPasteAreTypedAfterIt) {
  Visit v("", 4, {});
  v.keyboard.addBatch({key::pasted("ab"), "c"});
  v.keyboard.addBatch({enter});
  v.run();
  EXPECT_EQ(v.state.text, "ABC");
}

}  // namespace
