// The lock every reader and writer takes: a held lock makes a writer wait, a file put in place
// while it waits is the one it changes, readers share, a writer on a missing file makes nothing
// before its save, and a lock that cannot be had says which step failed and why.

#include "setup/config/config_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "setup/script/script_modes.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;
using testkit::configBytes;
using testkit::readFile;
using testkit::sampleValues;
using testkit::sampleWith;
using testkit::ScratchDir;

namespace {

// `body` run in a child process, its exit status the child's, its output on /dev/null. The child
// closes the test's descriptors first: one inherited from a held lock would keep that lock for
// it.
pid_t startChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close_range(3, ~0U, 0);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::_exit(body());
  }
  return pid;
}

pid_t startSet(const std::string& path, int line, const std::string& value) {
  return startChild([&] { return runSet(path, {{line, value}}); });
}

// Whether `pid` is still running after `ms` milliseconds.
bool stillRunningAfter(pid_t pid, int ms) {
  for (int waited = 0;; waited += 10) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    if (waited >= ms) return true;
    ::usleep(10000);
  }
}

int exitCodeOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

constexpr int kModemPort = 4;

TEST(ConfigLockTest, AHeldLockMakesSetWait) {
  ScratchDir dir;
  const std::string config = dir / "config";
  config_test::writeFile(config, configBytes(sampleWith(kModemPort, "1")));
  std::optional<ConfigLock> held;
  held.emplace();
  ASSERT_TRUE(held->acquire(config, LockKind::Exclusive));
  const pid_t set = startSet(config, kModemPort, "2");
  ASSERT_GT(set, 0);
  EXPECT_TRUE(stillRunningAfter(set, 300)) << "--set did not wait for the lock";
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "1")));
  held.reset();
  EXPECT_EQ(exitCodeOf(set), 0);
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "2")));
}

// A save elsewhere renames a new file over "config" while --set waits on the old one: --set
// changes the new file, keeping its values.
TEST(ConfigLockTest, AFileRenamedOverConfigWhileSetWaitsReceivesTheValue) {
  ScratchDir dir;
  const std::string config = dir / "config";
  config_test::writeFile(config, configBytes(sampleWith(kModemPort, "1")));
  const pid_t set = [&] {
    ConfigLock held;
    EXPECT_TRUE(held.acquire(config, LockKind::Exclusive));
    const pid_t pid = startSet(config, kModemPort, "2");
    EXPECT_TRUE(stillRunningAfter(pid, 300)) << "--set did not wait for the lock";
    config_test::writeFile(dir / "new", configBytes(sampleWith(8, "RENAMED")));
    EXPECT_EQ(::rename((dir / "new").c_str(), config.c_str()), 0);
    return pid;
  }();
  EXPECT_EQ(exitCodeOf(set), 0);
  std::vector<std::string> wanted = sampleWith(8, "RENAMED");
  wanted[kModemPort - 1].assign(1, '2');
  EXPECT_EQ(readFile(config), configBytes(wanted));
}

bool lockableNow(const std::string& path, int how) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool ok = fd >= 0 && ::flock(fd, how | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return ok;
}

TEST(ConfigLockTest, ReadersShareTheLockAndWritersHoldItAlone) {
  ScratchDir dir;
  const std::string config = dir / "config";
  config_test::writeFile(config, configBytes(sampleValues()));
  {
    ConfigLock reader;
    ASSERT_TRUE(reader.acquire(config, LockKind::Shared));
    EXPECT_TRUE(lockableNow(config, LOCK_SH));
    EXPECT_FALSE(lockableNow(config, LOCK_EX));
  }
  {
    ConfigLock writer;
    ASSERT_TRUE(writer.acquire(config, LockKind::Exclusive));
    EXPECT_FALSE(lockableNow(config, LOCK_SH));
    ConfigRecord record;
    writer.load(record);
    EXPECT_EQ(record, testkit::recordOf(sampleValues()));
  }
  EXPECT_TRUE(lockableNow(config, LOCK_EX));
}

// A writer on a missing file makes no file to hold the lock: it locks the directory, where a
// second writer and a reader wait for it, and then find the file it saved.
TEST(ConfigLockTest, AWriterOnAMissingFileLocksItsDirectoryAndMakesNothing) {
  ScratchDir dir;
  const std::string config = dir / "config";
  const ConfigRecord saved = testkit::recordOf(sampleValues());
  const ConfigRecord setAfter = testkit::recordOf(sampleWith(kModemPort, "2"));
  pid_t set = -1, reader = -1;
  {
    ConfigLock first;
    ASSERT_TRUE(first.acquire(config, LockKind::Exclusive));
    ConfigRecord record;
    LoadReport report;
    first.load(record, &report);
    EXPECT_TRUE(report.missing);
    EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{});
    EXPECT_FALSE(lockableNow(dir.path(), LOCK_EX));
    set = startSet(config, kModemPort, "2");
    reader = startChild([&] {
      const LockedLoad loaded = loadConfigLocked(config);
      return loaded.lock && (loaded.record == saved || loaded.record == setAfter) ? 0 : 1;
    });
    EXPECT_TRUE(stillRunningAfter(set, 300)) << "the second writer did not wait";
    EXPECT_TRUE(stillRunningAfter(reader, 0)) << "the reader did not wait";
    EXPECT_TRUE(saveConfig(saved, config));
  }
  EXPECT_EQ(exitCodeOf(set), 0);
  EXPECT_EQ(exitCodeOf(reader), 0) << "the reader did not see a saved file";
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "2")));
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
}

struct FailureCase {
  const char* name;
  SaveStep step;
  int err;
};

// The step that failed and its own error number, for each way a lock cannot be had.
TEST(ConfigLockTest, ALockThatCannotBeHadSaysWhichStepFailedAndWhy) {
  if (!config_test::runHereWithoutOverride()) return;
  ScratchDir dir;
  ASSERT_EQ(::symlink("loop", (dir / "loop").c_str()), 0);
  config_test::writeFile(dir / "closed", configBytes(sampleValues()), 0000);
  const std::vector<std::pair<std::string, FailureCase>> cases = {
      {dir / "none/config", {"a missing directory", SaveStep::Directory, ENOENT}},
      {dir / "loop", {"a symlink loop", SaveStep::Follow, ELOOP}},
      {dir / "closed", {"a file no one may open", SaveStep::Open, EACCES}},
  };
  for (const auto& [path, c] : cases) {
    SCOPED_TRACE(c.name);
    ConfigLock lock;
    const SaveResult r = lock.acquire(path, LockKind::Exclusive);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.step, c.step);
    EXPECT_EQ(r.err, c.err);
  }
}

// A file that may be written but not read is locked through a descriptor open for writing; its
// load then says why it cannot be read.
TEST(ConfigLockTest, AWriteOnlyFileIsLockedAndItsLoadSaysWhy) {
  if (!config_test::runHereWithoutOverride()) return;
  ScratchDir dir;
  config_test::writeFile(dir / "config", configBytes(sampleValues()), 0200);
  {
    ConfigLock lock;
    ASSERT_TRUE(lock.acquire(dir / "config", LockKind::Exclusive));
    ConfigRecord record;
    LoadReport report;
    lock.load(record, &report);
    EXPECT_EQ(report.openError, EACCES);
    EXPECT_EQ(record, ConfigRecord{});
  }
  const LockedLoad reader = loadConfigLocked(dir / "config");
  EXPECT_EQ(reader.lock.step, SaveStep::Open);
  EXPECT_EQ(reader.lock.err, EACCES);
}

}  // namespace
