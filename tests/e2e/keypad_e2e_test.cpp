// The numeric keypad on the terminals people run the program in: the program turns on the
// keypad's transmit mode, so its Enter and digits arrive in their application forms, which act
// as Enter and type as digits; every way out turns the mode off again, with bracketed paste.

#include <gtest/gtest.h>
#include <signal.h>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// `off` was sent after the last `on`, and `on` at all.
bool turnedOff(const std::string& out, std::string_view on, std::string_view off) {
  const std::size_t lastOn = out.rfind(on);
  const std::size_t lastOff = out.rfind(off);
  return lastOn != std::string::npos && lastOff != std::string::npos && lastOff > lastOn;
}

bool turnedOn(const std::string& out, std::string_view on, std::string_view off) {
  const std::size_t lastOn = out.rfind(on);
  const std::size_t lastOff = out.rfind(off);
  return lastOn != std::string::npos && (lastOff == std::string::npos || lastOn > lastOff);
}

class Keypad : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(Keypad, EnterConfirmsAndTheDigitsAndSignsAreTyped) {
  SetupRunOptions o = sampleRun();
  o.term = GetParam();
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  const std::string smkx = terminfoString(o.term, "smkx");
  const std::string rmkx = terminfoString(o.term, "rmkx");
  if (!smkx.empty()) {
    EXPECT_TRUE(turnedOn(t.pty().output(), smkx, rmkx)) << t.report();
  }
  EXPECT_TRUE(turnedOn(t.pty().output(), kPasteOn, kPasteOff)) << t.report();

  // The application keypad (the Linux console sends these forms too once so asked).
  const std::pair<const char*, char> keys[] = {
      {"\x1bOp", '0'}, {"\x1bOq", '1'}, {"\x1bOr", '2'}, {"\x1bOs", '3'}, {"\x1bOt", '4'},
      {"\x1bOu", '5'}, {"\x1bOv", '6'}, {"\x1bOw", '7'}, {"\x1bOx", '8'}, {"\x1bOy", '9'},
      {"\x1bOn", '.'}, {"\x1bOm", '-'}, {"\x1bOk", '+'}, {"\x1bOj", '*'}, {"\x1bOo", '/'},
      {"\x1bOl", ','}, {"\x1bOX", '='},
  };
  std::string typed;
  for (const auto& [bytes, c] : keys) {
    typed += c;
    const int col = 55 + static_cast<int>(typed.size());
    t.press(
        bytes,
        [&](const VtermScreen& s) {
          return s.text(3, 55, static_cast<int>(typed.size())) == typed && s.cursorCol() == col;
        },
        std::string("keypad ") + c);
  }
  t.press(
      "\x1bOM", [](const VtermScreen& s) { return s.cursorRow() == 5 && s.cursorCol() == 55; },
      "keypad Enter confirming field 1");
  EXPECT_EQ(t.bells(), 0);
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.modesChanged(), "");
  if (!rmkx.empty()) {
    EXPECT_TRUE(turnedOff(t.pty().output(), smkx, rmkx)) << t.report();
  }
  EXPECT_TRUE(turnedOff(t.pty().output(), kPasteOn, kPasteOff)) << t.report();
  auto values = sampleValues();
  values[0] = typed;
  EXPECT_EQ(t.file(), configBytes(values));
}

INSTANTIATE_TEST_SUITE_P(Terminals, Keypad,
                         // vt100 and vt102 name keypad 4-8 and the comma also as kf5-kf10.
                         testing::Values("xterm-256color", "screen-256color", "tmux-256color",
                                         "linux", "vt100", "vt102"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// On xterm the keypad's centre key without NumLock: no key of the editor's, so refused.
TEST(Keypad, TheCentreKeyIsAKeyOfItsOwn) {
  SetupTerminal t;
  ASSERT_TRUE(t.startOnForm());
  t.press(
      "\x1bOE", [](const VtermScreen& s) { return s.bells() == 1; }, "the bell");
  EXPECT_EQ(t.screen().cursorCol(), 55);
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

// Every way the program gives the terminal up turns keypad transmit and bracketed paste off.
class KeyboardModesOff : public testing::TestWithParam<int> {};

TEST_P(KeyboardModesOff, OnEachWayOut) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  const std::string smkx = terminfoString(t.options().term, "smkx");
  const std::string rmkx = terminfoString(t.options().term, "rmkx");
  ASSERT_FALSE(smkx.empty());
  const int sig = GetParam();
  if (sig == 0) {
    t.press(xterm::kEsc);
  } else {
    ASSERT_TRUE(t.pty().signal(sig));
  }
  if (sig == SIGTSTP) {
    ASSERT_TRUE(t.waitStopped());
    EXPECT_TRUE(turnedOff(t.pty().output(), smkx, rmkx)) << t.report();
    EXPECT_TRUE(turnedOff(t.pty().output(), kPasteOn, kPasteOff)) << t.report();
    // Continued, it takes them again.
    ASSERT_TRUE(t.pty().signal(SIGCONT));
    ASSERT_TRUE(t.waitFor(
        [&](const VtermScreen&) {
          return turnedOn(t.pty().output(), smkx, rmkx) &&
                 turnedOn(t.pty().output(), kPasteOn, kPasteOff);
        },
        "keypad and paste modes on again"));
    t.press(
        "\x1bOM", [](const VtermScreen& s) { return s.cursorRow() == 5; }, "keypad Enter");
    t.press(xterm::kEsc);
  }
  ASSERT_TRUE(t.waitExit());
  EXPECT_TRUE(turnedOff(t.pty().output(), smkx, rmkx)) << t.report();
  EXPECT_TRUE(turnedOff(t.pty().output(), kPasteOn, kPasteOff)) << t.report();
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyboardModesOff,
                         testing::Values(0, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGTSTP),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Esc")
                                                  : std::string(sigabbrev_np(info.param));
                         });
