#include "setup/form/field_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/form/form.h"
#include "tests/setup/form/app_test_support.h"

using namespace console;
using namespace setup;

namespace {

using namespace keys;
using Values = std::array<std::string, 11>;

const Values kValid = {"5551234", "", "", "1", "2400", "Y", "N", "ABCDEFGHIJKL", "N", "", ""};

Values with(Values v, int field, std::string value) {
  v[field - 1] = std::move(value);
  return v;
}

// n times `k`.
std::vector<KeyString> times(int n, const KeyString& k) {
  return std::vector<KeyString>(n, k);
}

struct LoopRun {
  RecordingBackend keyboard;
  TextConsole console{keyboard};
  SetupState state;

  LoopRun(const Values& values, const std::vector<KeyString>& keys) : keyboard(keys) {
    for (int f = 1; f <= 11; ++f) fieldValue(state.record, f) = values[f - 1];
    state.record.hiddenLine12 = "H12";
    console.setWindow(1, 25);
    console.clear();
    paintForm(console, state.record);
    runFields(console, state);
  }
  Values values() {
    Values v;
    for (int f = 1; f <= 11; ++f) v[f - 1] = fieldValue(state.record, f);
    return v;
  }
};

struct LoopCase {
  const char* name;
  Values start;
  std::vector<KeyString> keys;
  Values stored;
  int field;  // the field being edited when the script ran out
  int bells;
};

// Named in test output by its name, not by its bytes.
void PrintTo(const LoopCase& c, std::ostream* os) {
  *os << c.name;
}

const LoopCase kLoopCases[] = {
    {"EmptyField1RejectsEnter", {}, {enter}, {}, 1, 1},
    {"UpFromField1GoesTo11", {}, {up}, {}, 11, 0},
    {"ShiftTabFromField1GoesTo11", {}, {shiftTab}, {}, 11, 0},
    {"Field1AcceptsSevenDigits",
     {},
     cat({typed("1234567"), {enter}}),
     with({}, 1, "1234567"),
     2,
     0},
    {"Field1RejectsSixDigits", {}, cat({typed("123456"), {enter}}), {}, 1, 1},
    {"Field1CountsLeadingBlanks",
     {},
     cat({typed("      1"), {down}}),
     with({}, 1, "      1"),
     2,
     0},
    {"Field8AcceptsTwelve", kValid, cat({times(7, down), {del}, typed("123456789012"), {tab}}),
     with(kValid, 8, "123456789012"), 9, 0},
    {"Field8RejectsEleven", kValid, cat({times(7, down), {del}, typed("12345678901"), {tab}}),
     kValid, 8, 1},
    {"EmptyAcceptedIn2", with(kValid, 2, "X"), {down, del, enter}, kValid, 3, 0},
    {"EmptyAcceptedIn3", with(kValid, 3, "X"), cat({times(2, down), {del, enter}}), kValid, 4, 0},
    {"EmptyAcceptedIn10", with(kValid, 10, "X"), cat({times(9, down), {del, enter}}), kValid, 11,
     0},
    {"EmptyAcceptedIn11", with(kValid, 11, "X"), cat({times(10, down), {del, enter}}), kValid, 1,
     0},
    {"Field4RejectsThree", kValid, cat({times(3, down), typed("3"), {enter}}), kValid, 4, 1},
    {"Field4AcceptsTwo", kValid, cat({times(3, down), typed("2"), {enter}}), with(kValid, 4, "2"),
     5, 0},
    {"Field5StoresTrimmedSpeed", kValid, cat({times(4, down), typed(" 300"), {enter}}),
     with(kValid, 5, "300"), 6, 0},
    {"Field5Accepts1200", kValid, cat({times(4, down), typed("1200"), {enter}}),
     with(kValid, 5, "1200"), 6, 0},
    {"Field5RejectsSixHundred", kValid, cat({times(4, down), {del}, typed("600"), {enter}}), kValid,
     5, 1},
    {"Field6AcceptsTypedT", kValid, cat({times(5, down), typed("t"), {enter}}),
     with(kValid, 6, "T"), 7, 0},
    {"Field6RejectsLowerCaseFromFile", with(kValid, 6, "y"), cat({times(5, down), {enter}}),
     with(kValid, 6, "y"), 6, 1},
    {"Field6LowerCaseTypedOver", with(kValid, 6, "y"), cat({times(5, down), typed("y"), {enter}}),
     with(kValid, 6, "Y"), 7, 0},
    {"Field7RejectsT", kValid, cat({times(6, down), typed("t"), {enter}}), kValid, 7, 1},
    {"Field9RejectsT", kValid, cat({times(8, down), typed("t"), {enter}}), kValid, 9, 1},
    {"EnterOn11WrapsTo1", kValid, times(11, enter), kValid, 1, 0},
    {"UpWalksBackAndWraps", kValid, cat({times(2, down), times(4, up)}), kValid, 10, 0},
    {"UpKeepsTheOldValue", kValid, cat({{down}, typed("NEW"), {up}}), kValid, 1, 0},
    {"RejectedThenFixed", kValid, cat({times(3, down), typed("3"), {enter}, typed("2"), {enter}}),
     with(kValid, 4, "2"), 5, 1},
    // A paste is typing: Enter after it checks and stores what the band shows.
    {"PasteThenEnterIsStored",
     {},
     {key::pasted("555-0199 ext 12"), enter},
     with({}, 1, "555-0199 EXT 12"),
     2,
     0},
    {"PasteTooShortIsRejected", {}, {key::pasted("555"), enter}, {}, 1, 1},
    {"PasteIntoPortIsCut", kValid, cat({times(3, down), {key::pasted("21"), enter}}),
     with(kValid, 4, "2"), 5, 1},
    // A value longer than its band passes over whole and is stored whole.
    {"LongValuePassesWhole",
     with(kValid, 1, std::string(30, '7')),
     {down},
     with(kValid, 1, std::string(30, '7')),
     2,
     0},
    {"LongValueIsCheckedWhole", with(kValid, 4, "12"), times(4, down), with(kValid, 4, "12"), 4, 1},
    // What the band shows of a long value, typed over it, is what gets checked and stored.
    {"LongPortRetypedAsShownIsStored", with(kValid, 4, "12"),
     cat({times(3, down), typed("1"), {enter}}), with(kValid, 4, "1"), 5, 0},
    {"LongSpeedRetypedAsShownIsStored", with(kValid, 5, "24000"),
     cat({times(4, down), typed("2400"), {enter}}), with(kValid, 5, "2400"), 6, 0},
    {"LongValueTypedOverIsCut", with(kValid, 8, std::string(20, 'A')),
     cat({times(7, down), typed("B"), {down}}), with(kValid, 8, "B" + std::string(14, 'A')), 9, 0},
};

class LoopCaseTest : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopCaseTest, ChecksStoresAndMoves) {
  const LoopCase& c = GetParam();
  LoopRun run(c.start, c.keys);
  EXPECT_TRUE(run.keyboard.ranOut());
  EXPECT_EQ(run.values(), c.stored);
  EXPECT_EQ(run.state.field, c.field);
  EXPECT_EQ(run.keyboard.bells(), c.bells);
  EXPECT_EQ(run.state.record.hiddenLine12, "H12");
}

INSTANTIATE_TEST_SUITE_P(Keys, LoopCaseTest, testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldLoop, ARejectedValueIsReplacedByTheStoredOneOnScreen) {
  LoopRun run(kValid, cat({times(3, down), typed("3"), {enter}}));
  // Waits: 3 downs, the 3, the Enter, then the visit again.
  const Sight& again = run.keyboard.sights.at(5);
  EXPECT_EQ(again.bells, 1);
  EXPECT_EQ(again.row(), 9);
  EXPECT_EQ(again.column(), 55);
  EXPECT_EQ(again.screen.readCell(9, 55), '1');
  EXPECT_EQ(again.screen.cell(9, 55).attr, 0x70);
}

TEST(FieldLoop, TextLeftWithUpStaysOnScreenUntilTheFieldIsVisitedAgain) {
  LoopRun run(kValid, cat({{down}, typed("NEW"), {up, down}}));
  const Sight& back = run.keyboard.sights.at(5);  // in field 1 after Up
  EXPECT_EQ(cellsOf(back.screen, 5, 55, 57), "NEW");
  EXPECT_EQ(back.screen.cell(5, 55).attr, 0x07);
  const Sight& again = run.keyboard.sights.at(6);  // field 2 visited again
  EXPECT_EQ(cellsOf(again.screen, 5, 55, 57), "   ");
}

TEST(FieldLoop, DownThroughValidFieldsConfirmsThemUnchanged) {
  LoopRun run(kValid, times(11, down));
  EXPECT_EQ(run.values(), kValid);
  // Each Down stored its field's value and went on to the next field, the last back to field 1.
  for (int wait = 0; wait <= 11; ++wait)
    EXPECT_EQ(run.keyboard.sights.at(wait).row(), fieldSpec(wait % 11 + 1).row) << wait;
  // Every field showed its value in normal colours after it was left.
  for (int f = 1; f <= 11; ++f) {
    const FieldSpec& spec = fieldSpec(f);
    EXPECT_EQ(cellsOf(run.console.screen(), spec.row, 55, 54 + spec.width),
              kValid[f - 1] + std::string(spec.width - kValid[f - 1].size(), ' '))
        << f;
  }
}

}  // namespace
