// The probe after the first paint and what its answers turn on: the keyboard protocol on a
// terminal that speaks it (Esc at once, every key in its new form the PC key it stands for),
// xterm's Meta-sends-Escape on xterm itself; each off again on every way out and on again after
// a stop. Nothing changes on a terminal that answers only its device attributes.

#include <gtest/gtest.h>
#include <signal.h>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

constexpr std::string_view kProbe = "\x1b[?u\x1b[>0q\x1b[c";
constexpr std::string_view kPush = "\x1b[>1u";
constexpr std::string_view kPop = "\x1b[<u";
constexpr std::string_view kMetaOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaOff = "\x1b[?1036r";

SetupRunOptions protocolRun() {
  SetupRunOptions o = sampleRun();
  o.traits.keyboardProtocol = true;
  return o;
}

SetupRunOptions xtermRun(const std::string& version) {
  SetupRunOptions o = sampleRun();
  o.traits.version = version;
  return o;
}

size_t count(const std::string& s, std::string_view part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

// On the form with the protocol pushed.
bool startWithProtocol(SetupTerminal& t) {
  return t.startOnForm() &&
         t.waitFor([&](const VtermScreen&) { return t.probeAnswers().flags() == 1; },
                   "the keyboard protocol pushed") &&
         t.waitQuiet();
}

// The protocol is off again, with the other modes, and was pushed and popped in turn.
void expectPoppedLast(SetupTerminal& t) {
  const std::string& out = t.pty().output();
  EXPECT_EQ(t.probeAnswers().flags(), 0);
  EXPECT_EQ(t.probeAnswers().pops(), t.probeAnswers().pushes());
  EXPECT_GT(out.rfind(kPop), out.rfind(kPush));
  EXPECT_EQ(t.modesChanged(), "");
}

}  // namespace

TEST(KeyboardProtocol, TheProbeFollowsTheFirstPaintAndTheCursorIsPlacedAgain) {
  SetupTerminal t(protocolRun());
  ASSERT_TRUE(startWithProtocol(t));
  const std::string& out = t.pty().output();
  const size_t probe = out.find(kProbe);
  ASSERT_NE(probe, std::string::npos);
  EXPECT_EQ(count(out, kProbe), 1u);
  // The whole form is out before it; right after it the cursor goes to field 1 by an absolute
  // move.
  EXPECT_NE(out.substr(0, probe).find("Response File Pathname"), std::string::npos);
  EXPECT_EQ(out.substr(probe + kProbe.size(), 7), "\x1b[3;55H");
  EXPECT_EQ(count(out, kPush), 1u);
  EXPECT_EQ(t.bells(), 0) << "an answer acted as a key";
  t.pty().send(kProtocolEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), configBytes(sampleValues()));
  expectPoppedLast(t);
}

// Each key in the protocol's form, one after the other, with the effect of the PC key it stands
// for.
TEST(KeyboardProtocol, KeysInTheProtocolsFormsAreThePcKeys) {
  struct Step {
    const char* key;
    std::string_view bytes;
    std::function<bool(const VtermScreen&)> effect;
    int bells;  // rung so far
  };
  auto at = [](int row, int col) {
    return [=](const VtermScreen& s) { return s.cursorRow() == row && s.cursorCol() == col; };
  };
  const Step steps[] = {
      {"keypad Enter", "\x1b[57414u", at(5, 55), 0},
      {"Shift-Tab", "\x1b[9;2u", at(3, 55), 0},
      {"keypad End", "\x1b[57424u", at(3, 79), 0},
      {"keypad Home", "\x1b[57423u", at(3, 55), 0},
      {"Ctrl-C, typed as its code", "\x1b[99;5u",
       [](const VtermScreen& s) { return s.ch(3, 55) == U'\u2665' && s.cursorCol() == 56; }, 0},
      {"Alt-A, a key the field has no use for", "\x1b[97;3u", at(3, 56), 1},
      {"Ctrl-Enter, a line feed, refused", "\x1b[13;5u", at(3, 56), 2},
      {"keypad Del with Num Lock off", "\x1b[57426u",
       [](const VtermScreen& s) { return s.text(3, 55, 7) == "       " && s.cursorCol() == 55; },
       2},
      {"typed text stays as it was", "8005550", at(3, 62), 2},
      {"keypad Enter with Num Lock", "\x1b[57414;129u", at(5, 55), 2},
      {"keypad Up", "\x1b[57419u", at(3, 55), 2},
      {"Shift-Enter is Enter", "\x1b[13;2u", at(5, 55), 2},
  };
  SetupTerminal t(protocolRun());
  ASSERT_TRUE(startWithProtocol(t));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    t.press(s.bytes, s.effect, s.key);
    ASSERT_TRUE(t.waitQuiet());
    EXPECT_EQ(t.bells(), s.bells);
  }
  t.pty().send(kProtocolEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  std::vector<std::string> values = sampleValues();
  values[0] = "8005550";
  EXPECT_EQ(t.file(), configBytes(values));
  expectPoppedLast(t);
}

// Signals that end the program pop the protocol with the other modes.
class ProtocolEndingSignal : public testing::TestWithParam<int> {};

TEST_P(ProtocolEndingSignal, PopsTheProtocol) {
  SetupTerminal t(protocolRun());
  ASSERT_TRUE(startWithProtocol(t));
  ASSERT_TRUE(t.pty().signal(GetParam()));
  ASSERT_TRUE(t.waitExit());
  expectPoppedLast(t);
  EXPECT_EQ(t.file(), configBytes(sampleValues()));
}

INSTANTIATE_TEST_SUITE_P(Signals, ProtocolEndingSignal,
                         testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(KeyboardProtocol, AStopPopsItAndTheContinuePushesItAgain) {
  SetupTerminal t(protocolRun());
  ASSERT_TRUE(startWithProtocol(t));
  ASSERT_TRUE(t.pty().signal(SIGTSTP));
  ASSERT_TRUE(t.waitStopped());
  EXPECT_EQ(t.probeAnswers().flags(), 0) << "the shell gets its keys in their usual forms";
  EXPECT_EQ(t.modesChanged(), "");
  ASSERT_TRUE(t.pty().signal(SIGCONT));
  ASSERT_TRUE(t.waitFor([&](const VtermScreen&) { return t.probeAnswers().pushes() == 2; },
                        "the protocol pushed again"));
  EXPECT_EQ(t.probeAnswers().flags(), 1);
  t.press(
      "\x1b[57414u", [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.pty().send(kProtocolEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  expectPoppedLast(t);
}

// A terminal that answers only its device attributes (the emulator's own answer, as xterm, tmux,
// screen do): nothing is turned on, and Esc is the lone ESC byte after its wait.
TEST(KeyboardProtocol, NothingChangesWhereOnlyTheDeviceAttributesAnswer) {
  for (const char* term : {"xterm-256color", "screen-256color", "vt100"}) {
    SCOPED_TRACE(term);
    SetupRunOptions o = sampleRun();
    o.term = term;
    SetupTerminal t(o);
    ASSERT_TRUE(t.startOnForm());
    ASSERT_TRUE(t.waitQuiet(300));
    const std::string& out = t.pty().output();
    EXPECT_EQ(count(out, kProbe), 1u);
    EXPECT_EQ(count(out, kPush), 0u);
    EXPECT_EQ(out.find("1036"), std::string::npos);
    EXPECT_EQ(t.bells(), 0);
    t.press(
        xterm::kDown, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
    t.press(xterm::kEsc);
    auto status = t.waitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0) << status->describe();
    EXPECT_EQ(count(t.pty().output(), kPop), 0u);
    EXPECT_EQ(t.modesChanged(), "");
  }
}

// A terminal that answers nothing at all (a serial terminal): the form works as ever, and the
// end, which waits a moment for answers still on their way, comes all the same.
TEST(KeyboardProtocol, NothingChangesWhereNothingAnswers) {
  SetupRunOptions o = sampleRun();
  o.traits.answers = false;
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  EXPECT_EQ(count(t.pty().output(), kProbe), 1u);
  t.press(
      xterm::kTab, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(count(t.pty().output(), kPush), 0u);
  EXPECT_EQ(t.file(), configBytes(sampleValues()));
  EXPECT_EQ(t.modesChanged(), "");
}

// Where CSI ... u restores the cursor (the Linux console), or the cursor is not addressed the
// ANSI way, the terminal is not asked at all.
TEST(KeyboardProtocol, NotAskedWhereCsiURestoresTheCursor) {
  SetupRunOptions o = protocolRun();
  o.term = "linux";
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  ASSERT_TRUE(t.waitQuiet(300));
  EXPECT_EQ(t.pty().output().find("\x1b[?u"), std::string::npos);
  EXPECT_EQ(t.probeAnswers().pushes(), 0);
  t.press(xterm::kEsc);
  ASSERT_TRUE(t.waitExit());
}

// xterm itself, by its version answer, sends Alt with a letter as ESC and the letter while the
// program runs, and gets its own setting back on every way out.
TEST(XtermMeta, SavedSetAndRestoredOnXtermItself) {
  SetupTerminal t(xtermRun("XTerm(379)"));
  ASSERT_TRUE(t.startOnForm());
  ASSERT_TRUE(t.waitFor([&](const VtermScreen&) { return count(t.pty().output(), kMetaOn) == 1; },
                        "Meta-sends-Escape set"));
  EXPECT_EQ(count(t.pty().output(), kPush), 0u);
  // Alt-A now arrives as ESC a: the Alt key, which rings; nothing is typed.
  t.press(
      "\x1b"
      "a");
  ASSERT_TRUE(t.waitQuiet());
  EXPECT_EQ(t.bells(), 1);
  EXPECT_EQ(t.screen().text(3, 55, 7), "5551234");
  ASSERT_TRUE(t.pty().signal(SIGTSTP));
  ASSERT_TRUE(t.waitStopped());
  EXPECT_GT(t.pty().output().rfind(kMetaOff), t.pty().output().rfind(kMetaOn));
  ASSERT_TRUE(t.pty().signal(SIGCONT));
  ASSERT_TRUE(t.waitFor([&](const VtermScreen&) { return count(t.pty().output(), kMetaOn) == 2; },
                        "Meta-sends-Escape set again"));
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  const std::string& out = t.pty().output();
  EXPECT_EQ(count(out, kMetaOff), 2u);
  EXPECT_GT(out.rfind(kMetaOff), out.rfind(kMetaOn));
  EXPECT_EQ(t.modesChanged(), "");
}

class XtermMetaOnSignal : public testing::TestWithParam<int> {};

TEST_P(XtermMetaOnSignal, Restored) {
  SetupTerminal t(xtermRun("XTerm(379)"));
  ASSERT_TRUE(t.startOnForm());
  ASSERT_TRUE(t.waitFor([&](const VtermScreen&) { return count(t.pty().output(), kMetaOn) == 1; },
                        "Meta-sends-Escape set"));
  ASSERT_TRUE(t.pty().signal(GetParam()));
  ASSERT_TRUE(t.waitExit());
  const std::string& out = t.pty().output();
  EXPECT_GT(out.rfind(kMetaOff), out.rfind(kMetaOn));
}

INSTANTIATE_TEST_SUITE_P(Signals, XtermMetaOnSignal, testing::Values(SIGTERM, SIGHUP, SIGSEGV),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// Other emulators call themselves xterm in TERM, but not in their version answer: they are not
// sent xterm's private modes.
TEST(XtermMeta, NeverSentToOtherTerminals) {
  for (const char* version : {"tmux 3.3a", "kitty(0.26.5)", "xterm.js(5.3)", ""}) {
    SCOPED_TRACE(version);
    SetupTerminal t(xtermRun(version));
    ASSERT_TRUE(t.startOnForm());
    ASSERT_TRUE(t.waitQuiet(300));
    // Asked, and answered with a name that is not xterm's.
    EXPECT_EQ(count(t.pty().output(), kProbe), 1u);
    t.press(xterm::kEsc);
    ASSERT_TRUE(t.waitExit());
    EXPECT_EQ(t.pty().output().find("1036"), std::string::npos);
  }
}
