// A save killed at any moment: "config" is afterwards always the complete old file or the
// complete new one. The new file has no name until just before the rename, so a save killed
// before that leaves nothing behind; only a kill between that link and the rename (or, where the
// file system cannot make unnamed files, at any point) can leave "config.tmp-<hex>", the only
// stray name allowed. A --set killed on a missing file leaves no file or the whole new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/config_save_steps.h"
#include "setup/config/save_leftovers.h"
#include "setup/script/script_modes.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;

namespace {

// `body` run in a child process, which is about to run it when this returns its pid.
pid_t startReady(const std::function<void()>& body) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    (void)!::write(ready[1], "r", 1);
    body();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte;
  if (pid > 0 && ::read(ready[0], &byte, 1) != 1) ::kill(pid, SIGKILL);
  ::close(ready[0]);
  return pid;
}

ConfigRecord filled(char c) {
  ConfigRecord r;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) r.line(n) = std::string(3000, c);
  return r;
}

TEST(ConfigKillTest, KilledSaveLeavesOldOrNewFileWhole) {
  testkit::ScratchDir dir;
  const ConfigRecord a = filled('a');
  const ConfigRecord b = filled('b');
  const std::string aBytes = formatConfigBytes(a);
  const std::string bBytes = formatConfigBytes(b);
  ASSERT_TRUE(saveConfig(a, dir / "config"));

  const std::string tempPrefix = std::string(kConfigFileName) + kSaveTempMarker;
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMicros(0, 3000);
  int leftovers = 0;
  constexpr int kIterations = 200;
  for (int i = 0; i < kIterations; ++i) {
    const pid_t pid = startReady([&] {
      for (bool useB = true;; useB = !useB) saveConfig(useB ? b : a, dir / "config");
    });
    ASSERT_GT(pid, 0);
    ::usleep(static_cast<useconds_t>(delayMicros(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    const std::string now = testkit::readFile(dir / "config");
    ASSERT_TRUE(now == aBytes || now == bBytes)
        << "iteration " << i << " (seed " << seed << "): config has " << now.size() << " bytes";
    for (const std::string& name : testkit::listDir(dir.path())) {
      if (name == "config") continue;
      ASSERT_EQ(name.rfind(tempPrefix, 0), 0u) << "stray file " << name;
      ::unlink((dir / name).c_str());
      ++leftovers;
    }
  }
  RecordProperty("killed_mid_save_leftovers", leftovers);
}

SaveStep gKillAt;
int killAt(SaveStep step) {
  if (step == gKillAt) ::raise(SIGKILL);
  return 0;
}

// Killed at each step up to giving the new file its name: nothing but the old "config" (or
// nothing at all) is left.
TEST(ConfigKillTest, KilledBeforeTheNewFileIsNamedLeavesNothing) {
  const SaveStep steps[] = {SaveStep::Create,     SaveStep::Owner, SaveStep::Write,
                            SaveStep::Attributes, SaveStep::Fsync, SaveStep::Link};
  const ConfigRecord a = filled('a');
  const std::string aBytes = formatConfigBytes(a);
  for (const bool exists : {true, false}) {
    for (const SaveStep step : steps) {
      // A new "config" takes nothing from an old one.
      if (!exists && (step == SaveStep::Owner || step == SaveStep::Attributes)) continue;
      SCOPED_TRACE(::testing::Message() << (exists ? "replacing" : "creating")
                                        << ", killed at step " << static_cast<int>(step));
      testkit::ScratchDir dir;
      if (exists) {
        ASSERT_TRUE(saveConfig(a, dir / "config"));
      }
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        gKillAt = step;
        setSaveFaultHook(killAt);
        saveConfig(filled('b'), dir / "config");
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      EXPECT_TRUE(killed) << "the save never reached the step";
      using Names = std::vector<std::string>;
      EXPECT_EQ(testkit::listDir(dir.path()), exists ? Names{"config"} : Names{});
      if (exists) {
        EXPECT_EQ(testkit::readFile(dir / "config"), aBytes);
      }
    }
  }
}

// Killed after the new file got its temporary name, before the rename: the complete new file is
// left under that name, which the next save recognises as its own and removes.
TEST(ConfigKillTest, TheNextSaveRemovesTheNewFileOfASaveKilledBeforeItsRename) {
  const ConfigRecord a = filled('a');
  testkit::ScratchDir dir;
  ASSERT_TRUE(saveConfig(a, dir / "config"));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    gKillAt = SaveStep::Rename;
    setSaveFaultHook(killAt);
    saveConfig(filled('b'), dir / "config");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save never got there";
  const std::vector<std::string> names = testkit::listDir(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "config");
  EXPECT_TRUE(isSaveTempName(names[1], "config")) << names[1];
  EXPECT_EQ(testkit::readFile(dir / names[1]), formatConfigBytes(filled('b')));

  ASSERT_TRUE(saveConfig(a, dir / "config"));
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
  EXPECT_EQ(testkit::readFile(dir / "config"), formatConfigBytes(a));
}

// --set killed at any moment on a missing file: afterwards there is no file, or the whole new
// one; never an empty "config".
TEST(ConfigKillTest, ASetKilledOnAMissingFileNeverLeavesAnEmptyFile) {
  const std::string whole =
      testkit::configBytes({"", "", "", "2", "", "", "", "", "", "", "", "", ""});
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<useconds_t> delay(0, 1500);
  constexpr int kKills = 400;
  int empty = 0, made = 0, locksLeft = 0;
  for (int i = 0; i < kKills; ++i) {
    testkit::ScratchDir dir;
    const pid_t pid = startReady([&] {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      runSet(dir / "config", {{4, "2"}});
    });
    ASSERT_GT(pid, 0);
    ::usleep(delay(random));
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    std::vector<std::string> names = testkit::listDir(dir.path());
    // The writers' lock file a killed run leaves behind; the next writer takes it over.
    const bool lockLeft = std::erase(names, "config.lock") > 0;
    if (!names.empty()) {
      ASSERT_EQ(names, std::vector<std::string>{"config"});
      const std::string now = testkit::readFile(dir / "config");
      if (now.empty()) {
        ++empty;
      } else {
        ASSERT_EQ(now, whole);
        ++made;
      }
    }
    if (lockLeft) {
      ++locksLeft;
      const pid_t next = startReady([&] {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::_exit(runSet(dir / "config", {{4, "2"}}));
      });
      int status = 0;
      ASSERT_EQ(::waitpid(next, &status, 0), next);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
      EXPECT_EQ(testkit::readFile(dir / "config"), whole);
    }
  }
  EXPECT_EQ(empty, 0) << "of " << kKills << " kills";
  RecordProperty("kills_that_saved", made);
  RecordProperty("kills_that_left_the_lock_file", locksLeft);
}

}  // namespace
