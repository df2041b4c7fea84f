#include "setup/form/form.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_record.h"
#include "testkit/fixtures.h"
#include "tests/setup/form/app_test_support.h"

using namespace console;
using namespace setup;

namespace {

constexpr std::uint8_t kGrey = 0x07;
constexpr std::uint8_t kWhite = 0x0F;
constexpr std::uint8_t kBrown = 0x06;

struct Span {
  int row;
  int column;
  std::string text;
  std::uint8_t attr;
};

// The finished form as the layout tables give it; `shown` is what each field's band shows.
std::vector<Span> expectedForm(const std::array<std::string, 11>& shown) {
  const std::string rule(1, static_cast<char>(196));
  auto rules = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += rule;
    return s;
  };
  std::vector<Span> spans = {
      {1, 24, "VORN Tessaline Set Up Procedure", kWhite},
      {1, 55, std::string(11, ' '), kBrown},
      {1, 66, "Revision 1.1", kBrown},
      {2, 2, "VORN Network Access ", kGrey},
      {2, 22, rules(58), kBrown},
      {18, 2, "Set-Up Parameters ", kGrey},
      {18, 20, rules(60), kBrown},
      {24, 2, rules(78), kBrown},
      {25, 2, "[Esc] Menu", kGrey},
      {25, 12, std::string(43, ' '), kGrey},
      {25, 55, "Quillorant International", kBrown},
  };
  for (int f = 0; f < 11; ++f) {
    const int row = 3 + 2 * f;
    spans.push_back({row, 20, std::string(testkit::kFieldLabels[f]), kGrey});
    spans.push_back({row, 55, shown[f], kGrey});
  }
  return spans;
}

// Compares every cell of the screen with the spans; all other cells are grey blanks.
void expectScreen(const Screen& screen, const std::vector<Span>& spans) {
  std::array<std::array<Cell, 80>, 25> want{};
  for (const Span& s : spans)
    for (std::size_t i = 0; i < s.text.size(); ++i)
      want[s.row - 1][s.column - 1 + i] = Cell{static_cast<std::uint8_t>(s.text[i]), s.attr};
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const Cell& got = screen.cell(r, c);
      const Cell& exp = want[r - 1][c - 1];
      EXPECT_EQ(got.code, exp.code) << "row " << r << " column " << c;
      EXPECT_EQ(got.attr, exp.attr) << "row " << r << " column " << c;
    }
}

struct FormCase {
  const char* name;
  std::array<std::string, 13> lines;
  std::array<std::string, 11> shown;
};

// Named in test output by its name, not by its bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

const FormCase kFormCases[] = {
    {"Empty", {}, {}},
    {"FullBandsBlanksAndCase",
     {"1234567890123456789012345", "  7", "", "1", "2400", "y", "N", "ABCDEFGHIJKLMNO", "Y",
      "C:\\INQ.DAT", "resp path  ", "HIDDEN12", "HIDDEN13"},
     {"1234567890123456789012345", "  7", "", "1", "2400", "y", "N", "ABCDEFGHIJKLMNO", "Y",
      "C:\\INQ.DAT", "resp path  "}},
    // Longer than the band: only what fits is shown, nothing wraps into the next row.
    {"LongValuesShowWhatFits",
     {"123456789012345678901234567890", "", "", "12", "24000", "YES", "", "ABCDEFGHIJKLMNOPQ", "",
      "", std::string(40, 'R')},
     {"1234567890123456789012345", "", "", "1", "2400", "Y", "", "ABCDEFGHIJKLMNO", "", "",
      std::string(25, 'R')}},
    // Every code the console would act on goes into its cell as it stands and shows as its
    // glyph; nothing moves, rings or clears. Clipped to the band like any other byte.
    {"ControlCodesStandInTheirCells",
     {"ab\fcd", "x\ny", "t\tu", "\a", "\x1c\x1d\x1e\x1f", "\r", "\x1b", "\x0b\x0c\x0a\x09", "\a",
      "\x1f" + std::string(30, '\n'), "\x0b", "", ""},
     {"ab\fcd", "x\ny", "t\tu", "\a", "\x1c\x1d\x1e\x1f", "\r", "\x1b", "\x0b\x0c\x0a\x09", "\a",
      "\x1f" + std::string(24, '\n'), "\x0b"}},
};

class FormTest : public testing::TestWithParam<FormCase> {};

TEST_P(FormTest, PaintsEveryCellAsTheLayoutGivesIt) {
  const FormCase& c = GetParam();
  RecordingBackend keyboard;
  TextConsole console(keyboard);
  console.setWindow(1, 25);
  console.clear();

  paintForm(console, testkit::recordOf({c.lines.begin(), c.lines.end()}));

  expectScreen(console.screen(), expectedForm(c.shown));
  EXPECT_EQ(console.screen().cursorRow(), 24);
  EXPECT_EQ(console.screen().cursorShownColumn(), 1);
  EXPECT_EQ(console.screen().attribute(), kGrey);
  EXPECT_FALSE(console.screen().cursorVisible());  // first shown by the editor
  EXPECT_EQ(keyboard.bells(), 0);
  EXPECT_TRUE(keyboard.sights.empty());  // painting waits for no key
}

INSTANTIATE_TEST_SUITE_P(Configs, FormTest, testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
