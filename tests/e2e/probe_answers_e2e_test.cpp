// The probe's answers beside the keys: an Esc typed before the program starts is the Esc key
// whenever the answers come, and at the way out no answer is left for the shell, on links of up
// to a second's round trip and beyond it, within the wait of a second and a half.

#include <gtest/gtest.h>

#include <string>

#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

constexpr std::string_view kProbe = "\x1b[?u\x1b[>0q\x1b[c";
// An empty file's thirteen lines, as the save writes them.
const std::string kSaved = configBytes(std::vector<std::string>(13));

struct Answering {
  const char* name;
  TerminalTraits traits;
};

TerminalTraits answeringWith(bool keyboardProtocol, std::string version, bool answers = true) {
  TerminalTraits t;
  t.keyboardProtocol = keyboardProtocol;
  t.version = std::move(version);
  t.answers = answers;
  return t;
}

// How terminals answer the probe: all three answers, a version and the attributes, the
// attributes alone (the emulator's own answer).
const Answering kTerminals[] = {
    {"kitty", answeringWith(true, "kitty(0.26.5)")},
    {"xterm", answeringWith(false, "XTerm(379)")},
    {"attributes_only", answeringWith(false, "")},
};

// A run with no "config" (the save writes one) and an Esc typed while the shell ran the command
// before it; the shell keeps the terminal after the program, as at a prompt.
SetupRunOptions escTypedAhead(const TerminalTraits& traits, int delayMs) {
  SetupRunOptions o;
  o.traits = traits;
  o.traits.delayMs = delayMs;
  o.typedAhead = std::string(1, '\x1b');
  o.shellStays = true;
  return o;
}

struct Case {
  Answering terminal;
  int delayMs;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.terminal.name << ", answers " << c.delayMs << " ms after the probe";
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return std::string(info.param.terminal.name) + "_" + std::to_string(info.param.delayMs) + "ms";
}

std::vector<Case> cases(std::initializer_list<int> delays) {
  std::vector<Case> out;
  for (const Answering& a : kTerminals) {
    for (int d : delays) out.push_back({a, d});
  }
  return out;
}

// The program, on an Esc typed ahead, ends without another key: it saved, rang no bell, asked
// the terminal and gave it back as it was.
void expectSavedAndEnded(SetupTerminal& t) {
  ASSERT_TRUE(t.start());
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), kSaved);
  EXPECT_EQ(t.bells(), 0) << t.report();
  EXPECT_NE(t.pty().output().find(kProbe), std::string::npos);
  EXPECT_EQ(t.probeAnswers().pops(), t.probeAnswers().pushes());
  EXPECT_EQ(t.modesChanged(), "");
}

}  // namespace

// The answers come at once or within the Esc wait (0 to 40 ms), so that the Esc and the answers
// arrive together, or long after the Esc has ended the run, over a slow link (300 and 800 ms), one
// of a second's round trip and one slower (1000 and 1200 ms: answers that take the whole round
// trip come after it): the Esc saves and ends, and the program waits for the last answer, so
// that the shell keeping the terminal after it finds nothing to read.
class EscTypedAhead : public testing::TestWithParam<Case> {};

TEST_P(EscTypedAhead, SavesAndEndsAndLeavesNoAnswerForTheShell) {
  SetupTerminal t(escTypedAhead(GetParam().terminal.traits, GetParam().delayMs));
  expectSavedAndEnded(t);
  // The protocol, taken when its answer came after the Esc, was given back with the rest.
  if (GetParam().terminal.traits.keyboardProtocol && GetParam().delayMs == 0) {
    EXPECT_EQ(t.probeAnswers().pushes(), 1);
  }
  ASSERT_TRUE(t.pty().finishSends(kWaitMs));
  EXPECT_EQ(t.pty().unreadInput(), "") << t.report();
}

INSTANTIATE_TEST_SUITE_P(Terminals, EscTypedAhead,
                         testing::ValuesIn(cases({0, 20, 40, 300, 800, 1000, 1200})), caseName);

// A terminal that answers nothing: the Esc typed ahead ends the run within a second and a half of
// the probe (and a moment for the start and the save).
TEST(ProbeAnswers, WhereNothingAnswersTheTypedAheadEscEndsWithinTheBound) {
  SetupTerminal t(escTypedAhead(answeringWith(false, "", false), 0));
  expectSavedAndEnded(t);
  ASSERT_TRUE(t.pty().waitExit(0));
  EXPECT_LT(t.pty().waitExit(0)->atMs - t.pty().startedMs(), 1500 + 2000)
      << "the wait has no bound";
}
