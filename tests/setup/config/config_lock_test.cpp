// The writers' lock and the readers that take none: a held lock makes a writer wait, a file put in
// place while it waits is the one it changes, a lock file put in place while it waits is looked at
// again, a link's lock is its target's, readers wait only for a rewrite in place, a writer on a
// missing file makes nothing but the lock file, and a lock that cannot be had says which step
// failed and why.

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
  ASSERT_TRUE(held->acquire(config));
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
    EXPECT_TRUE(held.acquire(config));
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

// A rewrite in place marks the file; a reader waits for the mark to go, and no writer's lock
// holds a reader at all.
TEST(ConfigLockTest, ReadersWaitForARewriteInPlaceAloneAndNeverForTheLock) {
  ScratchDir dir;
  const std::string config = dir / "config";
  config_test::writeFile(config, configBytes(sampleValues()));
  {
    ConfigLock writer;
    ASSERT_TRUE(writer.acquire(config));
    const LockedLoad loaded = loadConfigLocked(config);
    ASSERT_TRUE(loaded.lock);
    EXPECT_EQ(loaded.record, testkit::recordOf(sampleValues()));
  }
  const int fd = ::open(config.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(markRewriting(fd));
  const pid_t reader = startChild([&] { return loadConfigLocked(config).lock ? 0 : 1; });
  EXPECT_TRUE(stillRunningAfter(reader, 300)) << "the reader did not wait for the rewrite";
  ::close(fd);
  EXPECT_EQ(exitCodeOf(reader), 0);
}

// The lock file is never replaced by the program; one replaced by hand while a writer waits on
// the old one is looked at again, so the writer waits for whoever holds the new one.
TEST(ConfigLockTest, ALockFileReplacedWhileAWriterWaitsIsLookedAtAgain) {
  ScratchDir dir;
  const std::string config = dir / "config";
  config_test::writeFile(config, configBytes(sampleWith(kModemPort, "1")));
  std::optional<ConfigLock> first;
  first.emplace();
  ASSERT_TRUE(first->acquire(config));
  const pid_t set = startSet(config, kModemPort, "2");
  ASSERT_TRUE(stillRunningAfter(set, 300)) << "--set did not wait for the lock";
  config_test::writeFile(dir / "new.lock", "");
  ASSERT_EQ(::rename((dir / "new.lock").c_str(), (dir / "config.lock").c_str()), 0);
  const int second = ::open((dir / "config.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(::flock(second, LOCK_EX | LOCK_NB), 0);
  first.reset();
  EXPECT_TRUE(stillRunningAfter(set, 300)) << "--set took the lock of a replaced lock file";
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "1")));
  ::close(second);
  EXPECT_EQ(exitCodeOf(set), 0);
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "2")));
}

// A link to a missing file elsewhere is locked where its target will be made: a writer of the
// target by its own name and one of the link exclude each other.
TEST(ConfigLockTest, ALinkToAMissingFileIsLockedBesideItsTarget) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("../b/target", (dir / "a/config").c_str()), 0);
  ConfigLock held;
  ASSERT_TRUE(held.acquire(dir / "b/target"));
  ConfigLock other;
  LockWait noWait;
  noWait.seconds = 0;
  const SaveResult r = other.acquire(dir / "a/config", noWait);
  EXPECT_EQ(r.step, SaveStep::Lock);
  EXPECT_EQ(r.err, ETIMEDOUT);
  EXPECT_EQ(testkit::listDir(dir / "a"), std::vector<std::string>{"config"});
}

// A writer on a missing file makes the lock file and nothing else before its save: a second
// writer waits for it, a reader does not, and both then find the file it saved; the last
// writer removes the lock file.
TEST(ConfigLockTest, AWriterOnAMissingFileMakesOnlyTheLockFile) {
  ScratchDir dir;
  const std::string config = dir / "config";
  const ConfigRecord saved = testkit::recordOf(sampleValues());
  pid_t set = -1;
  {
    ConfigLock first;
    ASSERT_TRUE(first.acquire(config));
    ConfigRecord record;
    LoadReport report;
    first.load(record, &report);
    EXPECT_TRUE(report.missing);
    EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config.lock"});
    set = startSet(config, kModemPort, "2");
    EXPECT_TRUE(stillRunningAfter(set, 300)) << "the second writer did not wait";
    const LockedLoad reader = loadConfigLocked(config);
    EXPECT_TRUE(reader.lock && reader.report.missing) << "the reader waited or saw a file";
    EXPECT_TRUE(first.save(saved));
  }
  EXPECT_EQ(exitCodeOf(set), 0);
  EXPECT_EQ(readFile(config), configBytes(sampleWith(kModemPort, "2")));
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
}

// A directory that may be written and entered but not read: a writer that saves nothing leaves
// nothing, no lock file and no empty file.
TEST(ConfigLockTest, AWriterThatSavesNothingLeavesNothingInAClosedDirectory) {
  if (!config_test::runHereWithoutOverride()) return;
  ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0300), 0);
  {
    ConfigLock lock;
    ASSERT_TRUE(lock.acquire(dir / "config"));
    EXPECT_EQ(::access((dir / "config.lock").c_str(), F_OK), 0);
  }
  EXPECT_EQ(runSet(dir / "config", {{kModemPort, "2"}}, {.dryRun = true}), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{});
}

// The lock file gives read and write to exactly the classes that may write the file, with its
// owner and group: a reader may not open it.
TEST(ConfigLockTest, TheLockFileIsOpenToTheFilesWritersAlone) {
  ScratchDir dir;
  ::umask(022);
  for (const auto& [mode, wanted] : std::vector<std::pair<mode_t, mode_t>>{
           {0644, 0600}, {0664, 0660}, {0666, 0666}, {0444, 0600}}) {
    SCOPED_TRACE(mode);
    const std::string config = dir / ("config" + std::to_string(mode));
    config_test::writeFile(config, configBytes(sampleValues()));
    ASSERT_EQ(::chmod(config.c_str(), mode), 0);
    ConfigLock lock;
    ASSERT_TRUE(lock.acquire(config));
    struct stat st {};
    ASSERT_EQ(::stat((config + ".lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, wanted);
  }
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
  };
  for (const auto& [path, c] : cases) {
    SCOPED_TRACE(c.name);
    ConfigLock lock;
    const SaveResult r = lock.acquire(path);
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
    ASSERT_TRUE(lock.acquire(dir / "config"));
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
