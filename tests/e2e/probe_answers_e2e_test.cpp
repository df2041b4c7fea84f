// The probe's answers beside the keys: an Esc typed before the program starts is the Esc key
// whenever the answers come, and at the way out no answer is left for the shell, on links of up
// to a second's round trip.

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
// before it.
SetupRunOptions escTypedAhead(const TerminalTraits& traits, int delayMs) {
  SetupRunOptions o;
  o.traits = traits;
  o.traits.delayMs = delayMs;
  o.typedAhead = "\x1b";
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

}  // namespace

// The answers come at once or within the Esc wait: the Esc and the answers arrive together, and
// the Esc still saves and ends without a bell.
class AnswersWithinTheEscWait : public testing::TestWithParam<Case> {};

TEST_P(AnswersWithinTheEscWait, TheTypedAheadEscSavesAndEnds) {
  SetupTerminal t(escTypedAhead(GetParam().terminal.traits, GetParam().delayMs));
  ASSERT_TRUE(t.start());
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), kSaved);
  EXPECT_EQ(t.bells(), 0) << t.report();
  EXPECT_NE(t.pty().output().find(kProbe), std::string::npos);
  // The protocol, taken when its answer came after the Esc, is given back with the rest.
  if (GetParam().terminal.traits.keyboardProtocol && GetParam().delayMs == 0) {
    EXPECT_EQ(t.probeAnswers().pushes(), 1);
  }
  EXPECT_EQ(t.probeAnswers().pops(), t.probeAnswers().pushes());
  EXPECT_EQ(t.modesChanged(), "");
  ASSERT_TRUE(t.pty().finishSends(kWaitMs));
  EXPECT_EQ(t.pty().unreadInput(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, AnswersWithinTheEscWait, testing::ValuesIn(cases({0, 20, 40})),
                         caseName);

// The answers come long after the Esc has ended the run, over a slow link: the program waits for
// the last of them, and the shell that keeps the terminal after it finds nothing to read.
class AnswersOverASlowLink : public testing::TestWithParam<Case> {};

TEST_P(AnswersOverASlowLink, NothingIsLeftForTheShell) {
  SetupTerminal t(escTypedAhead(GetParam().terminal.traits, GetParam().delayMs));
  ASSERT_TRUE(t.start());
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), kSaved);
  EXPECT_EQ(t.bells(), 0) << t.report();
  ASSERT_TRUE(t.pty().finishSends(kWaitMs));
  EXPECT_EQ(t.pty().unreadInput(), "") << t.report();
  EXPECT_EQ(t.modesChanged(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, AnswersOverASlowLink, testing::ValuesIn(cases({300, 800})),
                         caseName);

// A terminal that answers nothing: the Esc typed ahead ends the run within a second of the probe
// (and a moment for the start and the save).
TEST(ProbeAnswers, WhereNothingAnswersTheTypedAheadEscEndsWithinTheBound) {
  SetupTerminal t(escTypedAhead(answeringWith(false, "", false), 0));
  ASSERT_TRUE(t.start());
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), kSaved);
  EXPECT_NE(t.pty().output().find(kProbe), std::string::npos);
  EXPECT_LT(status->atMs - t.pty().startedMs(), 1000 + 2000) << "the wait has no bound";
  EXPECT_EQ(t.modesChanged(), "");
}
