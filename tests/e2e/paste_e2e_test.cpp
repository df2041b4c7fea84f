// Pasting into a field on a terminal with bracketed paste: the paste arrives as one key, typed
// into the field; nothing in it confirms, moves, saves or ends, and a paste whose end never
// comes ends after a short quiet.

#include <gtest/gtest.h>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

const std::string kStart = "\x1b[200~";
const std::string kEnd = "\x1b[201~";

struct Paste {
  const char* name;
  std::vector<std::string> reads;  // written one after the other, the output let go quiet between
  std::string stored;              // field 1's value afterwards, as saved (PC codes)
  std::string shown;               // and as the terminal shows it (UTF-8)
  int cursorCol;
  int bells;
};

void PrintTo(const Paste& p, std::ostream* os) {
  *os << p.name;
}

class PasteTyped : public testing::TestWithParam<Paste> {};

}  // namespace

TEST_P(PasteTyped, IntoFieldOneWhole) {
  const Paste& p = GetParam();
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  t.press(xterm::kDel, [](const VtermScreen& s) { return s.text(3, 55, 7) == "       "; });
  for (const std::string& bytes : p.reads) t.press(bytes);
  ASSERT_TRUE(t.waitFor(
      [&](const VtermScreen& s) {
        return s.text(3, 55, static_cast<int>(p.stored.size())) == p.shown && s.cursorRow() == 3 &&
               s.cursorCol() == p.cursorCol;
      },
      "the paste typed"));
  EXPECT_EQ(t.bells(), p.bells);
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
  auto values = sampleValues();
  values[0] = p.stored;
  EXPECT_EQ(t.file(), configBytes(values));
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteTyped,
    testing::Values(
        Paste{"short", {kStart + "5559876" + kEnd}, "5559876", "5559876", 62, 0},
        Paste{"too_long",
              {kStart + "1234567890123456789012345678901234567890" + kEnd},
              "1234567890123456789012345",
              "1234567890123456789012345",
              79,
              1},
        Paste{"with_cr_tab_and_esc_inside",
              {kStart + "555\r\n98\t7\x1b" + "6" + kEnd},
              "5559876",
              "5559876",
              62,
              0},
        Paste{"end_marker_split_across_reads",
              {kStart + "555", "9876\x1b[2", "01~"},
              "5559876",
              "5559876",
              62,
              0},
        // Capitals as typed; a character the PC set lacks (the euro sign) rings and takes no cell.
        Paste{"utf8_inside",
              {kStart + "555-\xc3\xa9t\xe2\x82\xac\xc3\xa9" + kEnd},
              "555-\x82T\x82",
              "555-\xc3\xa9T\xc3\xa9",
              62,
              1},
        // The glyphs of control codes (a heart is 3, a bullet 7, a left arrow Esc) would store
        // control bytes: each rings and takes no cell.
        Paste{"glyphs_of_control_codes",
              {kStart + "55\xe2\x99\xa5" + "5\xe2\x80\xa2" + "12\xe2\x86\x90" + "34" + kEnd},
              "5551234",
              "5551234",
              62,
              3}),
    [](const testing::TestParamInfo<Paste>& info) { return std::string(info.param.name); });

// Control characters alone in a paste type nothing and act as nothing: the CR is no Enter, the
// Esc no save, the Tab no move.
TEST(Paste, NeverConfirmsMovesOrEnds) {
  const std::string config = configBytes(sampleValues());
  SetupRunOptions o;
  o.config = config;
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  t.press(kStart + "\r\t\x1b\r\n\x7f\x08\x03\x1a" + kEnd);
  ASSERT_TRUE(t.waitQuiet());
  EXPECT_TRUE(t.pty().running());
  EXPECT_EQ(t.screen().cursorRow(), 3);
  EXPECT_EQ(t.screen().cursorCol(), 55);
  EXPECT_EQ(t.screen().text(3, 55, 8), "5551234 ");
  EXPECT_EQ(t.bells(), 0);
  // Keys after the paste are keys again.
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
  EXPECT_EQ(t.file(), config);
}

// The terminal's end marker is lost: the paste ends after the quiet time, and keys work again.
TEST(Paste, WithoutItsEndMarkerEndsAfterAQuietTime) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  t.pty().send(kStart + "9");
  // The editor types it, or refuses a key it does not know with the bell: either way it came.
  ASSERT_TRUE(
      t.waitFor([](const VtermScreen& s) { return s.bells() == 1 || s.text(3, 55, 1) == "9"; },
                "the paste delivered at the quiet time"));
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

// A paste far larger than any field is read through without a hang, and keys work after it.
TEST(Paste, AHugePasteIsReadThrough) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  t.pty().send(kStart + std::string(256 * 1024, '7') + kEnd);
  // Too long for the field: the editor rings once, whether it types the paste or refuses it.
  ASSERT_TRUE(t.waitFor([](const VtermScreen& s) { return s.bells() == 1; }, "the paste's bell"));
  ASSERT_TRUE(t.waitQuiet());
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  EXPECT_EQ(t.bells(), 1);
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
}
