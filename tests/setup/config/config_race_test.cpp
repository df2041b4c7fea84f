// The file shared by the form and by scripts at the same moment, tried many times over: no value
// lost between the form's save and a --set loop, no reader seeing a mix of an old file and a new
// one. Slow, so labelled as such.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/config_lock.h"
#include "setup/form/program.h"
#include "setup/script/script_modes.h"
#include "tests/setup/config/config_test_support.h"
#include "tests/setup/form/app_test_support.h"

using namespace setup;
using console::KeyString;
using testkit::configBytes;
using testkit::readFile;
using testkit::sampleValues;
using testkit::ScratchDir;

namespace {

constexpr int kTerminalId = 8;

// A terminal ID of the twelve characters the field wants.
std::string terminalId(int n) {
  std::string digits = std::to_string(n % 10000);
  return "TERMINAL" + std::string(4 - digits.size(), '0') + digits;
}

std::mt19937& random() {
  static std::mt19937 r(std::random_device{}());
  return r;
}

// An operator who takes a moment over each key; `beforeLast` runs before the last key is given.
class SlowKeys final : public console::ConsoleBackend {
 public:
  SlowKeys(const std::vector<KeyString>& keys, std::function<void()> beforeLast)
      : keys_(keys), left_(keys.size()), beforeLast_(std::move(beforeLast)) {}
  KeyString nextKey(const console::Screen& screen) override {
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random()));
    if (--left_ == 0) beforeLast_();
    return keys_.nextKey(screen);
  }
  void present(const console::Screen& screen) override { keys_.present(screen); }
  void bell(const console::Screen& screen) override { keys_.bell(screen); }

 private:
  RecordingBackend keys_;
  std::size_t left_;
  std::function<void()> beforeLast_;
};

constexpr int kInquiryPath = 10;

std::string inquiryPath(int n) {
  return "C:\\INQ" + std::to_string(n);
}

// A child process that runs --set on line `line` with the values valueOf(1), valueOf(2), ...
// until told to stop, then tells the last n it set, or 0 after a run that failed.
struct SetLoop {
  int line;
  std::string (*valueOf)(int);
  pid_t pid = -1;
  int stopFd = -1;
  int resultFd = -1;

  SetLoop(const std::string& config, int l, std::string (*v)(int)) : line(l), valueOf(v) {
    int stop[2], result[2];
    if (::pipe(stop) != 0 || ::pipe(result) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      // Nothing of the test's but its own pipes: another loop's would keep that one running.
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != stop[0] && fd != result[1]) ::close(fd);
      }
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      int last = 0;
      for (int n = 1;; ++n) {
        pollfd p{stop[0], POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;
        if (runSet(config, {{line, valueOf(n)}}) != 0) {
          last = 0;
          break;
        }
        last = n;
        if (n == 1) (void)!::write(result[1], "s", 1);  // under way
      }
      (void)!::write(result[1], &last, sizeof last);
      ::_exit(0);
    }
    ::close(stop[0]);
    ::close(result[1]);
    stopFd = stop[1];
    resultFd = result[0];
    char started = 0;
    if (::read(resultFd, &started, 1) != 1) started = 0;
  }
  // The last value set, "" when a run failed.
  std::string stop() {
    ::close(stopFd);
    int last = 0;
    if (::read(resultFd, &last, sizeof last) != sizeof last) last = 0;
    ::close(resultFd);
    ::waitpid(pid, nullptr, 0);
    return last > 0 ? valueOf(last) : "";
  }
};

// The form open while --set runs in two loops on two other fields, one ended just before Esc (the
// save must keep what it set since the form's load), one going on through the save (the two
// must not meet): the operator's value and each loop's last one are all in the file, nothing
// else changed.
class ConfigRaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(ConfigRaceTest, TheFormAndASetLoopLoseNoValue) {
  const bool hardLinked = GetParam();
  constexpr int kTries = 60;
  int lost = 0;
  for (int i = 0; i < kTries; ++i) {
    ScratchDir dir;
    const std::string config = dir / "config";
    config_test::writeFile(config, configBytes(sampleValues()));
    if (hardLinked) {
      ASSERT_EQ(::link(config.c_str(), (dir / "other").c_str()), 0);
    }
    const std::string typed = "55500" + std::to_string(10 + i);
    SetLoop loop(config, kTerminalId, terminalId);
    SetLoop through(config, kInquiryPath, inquiryPath);
    ASSERT_GT(loop.pid, 0);
    ASSERT_GT(through.pid, 0);
    std::string last;
    SlowKeys keys(testkit::keys::cat(
                      {testkit::keys::typed(typed), {testkit::keys::enter}, {testkit::keys::esc}}),
                  [&] { last = loop.stop(); });
    console::TextConsole console(keys);
    const RunEnd end = runSetup(console, config);
    const std::string lastThrough = through.stop();
    ASSERT_EQ(end, RunEnd::Saved);
    ASSERT_NE(last, "") << "a --set failed";
    ASSERT_NE(lastThrough, "") << "a --set failed";
    std::vector<std::string> wanted = sampleValues();
    wanted[0] = typed;
    wanted[kTerminalId - 1] = last;
    wanted[kInquiryPath - 1] = lastThrough;
    if (readFile(config) != configBytes(wanted)) ++lost;
  }
  EXPECT_EQ(lost, 0) << "of " << kTries << " tries";
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigRaceTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "hard_linked" : "plain");
                         });

ConfigRecord filled(char c, std::size_t length) {
  ConfigRecord r;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) r.line(n) = std::string(length, c);
  return r;
}

// A file with a second name is rewritten in place, a longer content and a shorter one by turns:
// every read under the lock gets the one or the other whole, never new lines followed by old
// bytes.
TEST(ConfigRaceTest, ReadersDuringInPlaceSavesNeverSeeAMix) {
  ScratchDir dir;
  const std::string config = dir / "config";
  const ConfigRecord longer = filled('a', 3000);
  const ConfigRecord shorter = filled('b', 10);
  ASSERT_TRUE(saveConfig(longer, config));
  ASSERT_EQ(::link(config.c_str(), (dir / "other").c_str()), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (bool useShort = true;; useShort = !useShort) {
      ConfigLock lock;
      if (!lock.acquire(config)) ::_exit(1);
      if (!saveConfig(useShort ? shorter : longer, config)) ::_exit(1);
    }
  }
  constexpr int kReads = 4000;
  int mixed = 0;
  for (int i = 0; i < kReads; ++i) {
    const LockedLoad loaded = loadConfigLocked(config);
    ASSERT_TRUE(loaded.lock);
    if ((loaded.record != longer && loaded.record != shorter) || loaded.report.textAfterEnd ||
        loaded.report.lines != ConfigRecord::kLineCount)
      ++mixed;
  }
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_EQ(mixed, 0) << "of " << kReads << " reads";
}

}  // namespace
