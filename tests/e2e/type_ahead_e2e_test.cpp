// Keys typed ahead: keys that arrive together (a burst over a slow link, a paste on a terminal
// without bracketed paste, a flood) are each taken in turn, with its own effect and bell, exactly
// as the same keys typed one by one; nothing that arrives is lost.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "testkit/setup_terminal.h"

using namespace testkit;
using namespace testkit::xterm;

namespace {

std::string joined(const std::vector<std::string_view>& keys) {
  std::string s;
  for (std::string_view k : keys) s += k;
  return s;
}

struct Outcome {
  std::optional<std::string> file;
  int bells = 0;
};

// The keys, Esc last, typed one by one (each answered before the next) or sent in one write.
Outcome runKeys(const SetupRunOptions& options, const std::vector<std::string_view>& keys,
                bool burst) {
  SetupTerminal t(options);
  if (!t.startOnForm()) return {};
  if (burst) {
    t.pty().send(joined(keys));
  } else {
    for (std::string_view k : keys) t.press(k);
  }
  auto status = t.waitExit();
  EXPECT_TRUE(status) << t.report();
  if (status) {
    EXPECT_EQ(status->code, 0) << status->describe();
  }
  return {t.file(), t.bells()};
}

SetupRunOptions startingWith(int field, const std::string& value) {
  SetupRunOptions o;
  o.config = configBytes(sampleWith(field, value));
  return o;
}

struct KeyBurst {
  const char* name;
  std::vector<std::string_view> keys;               // Esc last
  std::vector<std::pair<int, std::string>> stored;  // field, value afterwards
  int bells;
};

void PrintTo(const KeyBurst& b, std::ostream* os) {
  *os << b.name;
}

const KeyBurst kBursts[] = {
    // The keys that, arriving in one packet over ssh, once only moved to field 2.
    {"tabs_then_port_and_speed",
     {kTab, kTab, kTab, "2", kEnter, "2", "4", "0", "0", kEnter, kEsc},
     {{4, "2"}, {5, "2400"}},
     0},
    {"typed_text_and_moves",
     {kDel,   "5",    "5",        "5",   kLeft,  kLeft,  "7",    kHome, "9", kEnd,
      kRight, "x",    kBackspace, kHome, kRight, kRight, kRight, "1",   "2", "3",
      "4",    kEnter, kShiftTab,  kDown, kDown,  "x",    kUp,    kEsc},
     {{1, "9751234"}},
     1},
    {"failing_checks_ring_and_stay",
     {kDel, "1", "2",    "3", kEnter, kDel, "1", "2",    "3",  "4", "5", "6", "7",    kEnter, kTab,
      kTab, "3", kEnter, "1", kEnter, "9",  "9", kEnter, kDel, "3", "0", "0", kEnter, kEsc},
     {{1, "1234567"}, {4, "1"}, {5, "300"}},
     3},
};

class TypeAhead : public testing::TestWithParam<KeyBurst> {};

}  // namespace

TEST_P(TypeAhead, ABurstActsAsTheSameKeysTypedOneByOne) {
  const KeyBurst& b = GetParam();
  const SetupRunOptions options = startingWith(5, "1200");
  const Outcome slow = runKeys(options, b.keys, false);
  const Outcome burst = runKeys(options, b.keys, true);
  std::vector<std::string> values = sampleValues();
  values[4] = "1200";
  for (const auto& [field, value] : b.stored) values[static_cast<size_t>(field - 1)] = value;
  EXPECT_EQ(slow.file, configBytes(values));
  EXPECT_EQ(slow.bells, b.bells);
  EXPECT_EQ(burst.file, slow.file);
  EXPECT_EQ(burst.bells, slow.bells);
}

INSTANTIATE_TEST_SUITE_P(Bursts, TypeAhead, testing::ValuesIn(kBursts),
                         [](const testing::TestParamInfo<KeyBurst>& info) {
                           return std::string(info.param.name);
                         });

// Without bracketed paste a paste is typed keys, all of them: its line ends confirm, its tabs
// move on, as those keys do.
TEST(TypeAhead, APasteWithoutBracketedPasteArrivesAsTypedKeys) {
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  t.press(kDel, [](const VtermScreen& s) { return s.text(3, 55, 7) == "       "; });
  t.pty().send("5550001\r5550002\t\t2\r");
  ASSERT_TRUE(t.waitFor([](const VtermScreen& s) { return s.cursorRow() == 11; }, "field 5"));
  t.press(kEsc);
  ASSERT_TRUE(t.waitExit());
  std::vector<std::string> values = sampleValues();
  values[0] = "5550001";
  values[1] = "5550002";
  values[3] = "2";
  EXPECT_EQ(t.file(), configBytes(values));
  EXPECT_EQ(t.bells(), 0);
}

namespace {

// Random bytes without ESC (a lone ESC ends the run; with the byte after it, it is a key that
// ends it too), as fast as the terminal takes them, with the program's output read meanwhile.
// SETUP_FLOOD_SECONDS floods for that long instead of `bytes`.
size_t flood(SetupTerminal& t, size_t bytes) {
  const char* seconds = std::getenv("SETUP_FLOOD_SECONDS");
  const double until = seconds ? nowMs() + 1000 * std::atof(seconds) : 0;
  std::mt19937 random(17);
  std::string chunk(4096, ' ');
  size_t sent = 0;
  size_t outputBefore = t.pty().output().size();
  while (seconds ? nowMs() < until : sent < bytes) {
    for (char& c : chunk) {
      c = static_cast<char>(random() % 255);
      if (c == '\x1b') c = 'x';
    }
    std::string_view rest = chunk;
    while (!rest.empty() && t.pty().running()) {
      rest.remove_prefix(t.pty().sendSome(rest));
      t.pty().pump(rest.empty() ? 0 : 1);
    }
    if (!t.pty().running()) break;
    sent += chunk.size();
  }
  // The screen was shown all along, not only once the flood had passed.
  EXPECT_GT(t.pty().output().size(), outputBefore + 10000);
  return sent;
}

// Whether `bytes` is a file the program could have written: thirteen lines, each ending CR LF.
bool wellFormed(const std::string& bytes) {
  size_t lines = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' || (bytes[at] == '\r' && bytes.substr(at, 2) != "\r\n")) return false;
    if (bytes[at] == '\r') {
      ++lines;
      ++at;
    }
  }
  return lines == 13 && bytes.ends_with("\r\n");
}

}  // namespace

// A flood of random bytes neither grows the program's memory nor keeps it from its screen; after
// it, keys act at once again and Esc saves a whole file.
TEST(TypeAhead, AFloodLeavesTheProgramResponsiveAndTheFileWhole) {
  long baselineKb = 0;
  {
    SetupTerminal t(sampleRun());
    ASSERT_TRUE(t.startOnForm());
    t.press(kEsc);
    auto status = t.waitExit();
    ASSERT_TRUE(status);
    baselineKb = status->usage.ru_maxrss;
  }
  SetupTerminal t(sampleRun());
  ASSERT_TRUE(t.startOnForm());
  testing::Test::RecordProperty("flooded_bytes", std::to_string(flood(t, 1 << 20)));
  ASSERT_TRUE(t.pty().running()) << t.report();
  ASSERT_TRUE(t.waitQuiet(500, 120000));
  // Whichever field the flood left the cursor in, Del blanks it and puts the cursor on its first
  // cell.
  const int row = t.screen().cursorRow();
  t.press(
      kDel,
      [row](const VtermScreen& s) {
        return s.cursorRow() == row && s.cursorCol() == 55 && s.text(row, 55, 1) == " ";
      },
      "Del after the flood");
  t.press(kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  const std::optional<std::string> saved = t.file();
  ASSERT_TRUE(saved);
  EXPECT_TRUE(wellFormed(*saved)) << *saved;
  // The keys waited in the kernel's buffer, not in the program. (AddressSanitizer holds freed
  // memory back for a while, so there the resident size says nothing about it.)
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(status->usage.ru_maxrss, baselineKb + 4096);
#else
  (void)baselineKb;
#endif
}

// What arrives at the way out, while the program waits for the probe's last answer from a
// terminal that sends none, is read and dropped: a flood then costs no memory either.
TEST(TypeAhead, AFloodAtTheWayOutIsDroppedInBoundedMemory) {
  SetupRunOptions o = sampleRun();
  o.traits.answers = false;
  long baselineKb = 0;
  {
    SetupTerminal t(o);
    ASSERT_TRUE(t.startOnForm());
    t.press(kEsc);
    auto status = t.waitExit();
    ASSERT_TRUE(status);
    baselineKb = status->usage.ru_maxrss;
  }
  SetupTerminal t(o);
  ASSERT_TRUE(t.start());
  ASSERT_TRUE(t.waitForm());
  // The Esc taken alone, then bytes until the program has ended.
  t.pty().send(kEsc);
  t.pty().drainFor(2 * 50);
  const std::string chunk(4096, 'x');
  size_t sent = 0;
  while (t.pty().running()) {
    sent += t.pty().sendSome(chunk);
    t.pty().pump(0);
  }
  testing::Test::RecordProperty("flooded_bytes", std::to_string(sent));
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  EXPECT_EQ(t.file(), configBytes(sampleValues()));
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(status->usage.ru_maxrss, baselineKb + 4096) << sent << " bytes flooded";
#else
  (void)baselineKb;
#endif
}
