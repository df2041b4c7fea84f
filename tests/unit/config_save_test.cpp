// Saving "config": the new content replaces the old one whole or not at all, links and
// permissions survive, and every failure is reported with the old file left as it was.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "setup/config_file.h"
#include "setup/config_format.h"
#include "setup/config_save_steps.h"
#include "tests/config/config_test_support.h"

namespace {

using config_test::listDir;
using config_test::lstatOf;
using config_test::readFile;
using config_test::recordOf;
using config_test::TempDir;
using config_test::writeFile;
using Names = std::vector<std::string>;

const std::string kOld = "old 1\r\nold 2\r\n" + config_test::crlf(11);
const ConfigRecord kNewRecord = recordOf({"new 1", "new 2", "new 3"});
const std::string kNew = formatConfigBytes(kNewRecord);

class ConfigSaveTest : public ::testing::Test {
 protected:
  void TearDown() override { setSaveFaultHook(nullptr); }
  std::string config() const { return dir / "config"; }
  TempDir dir;
};

TEST_F(ConfigSaveTest, NewFileGetsDefaultModeLessUmask) {
  for (mode_t mask : {022, 077}) {
    ::unlink(config().c_str());
    const mode_t before = ::umask(mask);
    const bool saved = saveConfig(kNewRecord, dir.path());
    ::umask(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readFile(config()), kNew);
    EXPECT_EQ(lstatOf(config()).st_mode & 07777, 0644 & ~mask);
  }
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, ReplacesTheFileKeepingItsMode) {
  writeFile(config(), kOld, 0604);
  const ino_t oldInode = lstatOf(config()).st_ino;
  ASSERT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(readFile(config()), kNew);
  EXPECT_EQ(lstatOf(config()).st_mode & 07777, 0604u);
  EXPECT_NE(lstatOf(config()).st_ino, oldInode) << "expected a new file put in place";
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, HardLinkedFileIsWrittenInPlace) {
  writeFile(config(), kOld);
  ASSERT_EQ(::link(config().c_str(), (dir / "other").c_str()), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(readFile(dir / "other"), kNew);
  EXPECT_EQ(lstatOf(config()).st_ino, lstatOf(dir / "other").st_ino);
  EXPECT_EQ(lstatOf(config()).st_nlink, 2u);
  EXPECT_EQ(listDir(dir.path()), (Names{"config", "other"}));
}

TEST_F(ConfigSaveTest, SymlinkStaysALinkAndItsTargetIsReplaced) {
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  writeFile(dir / "real/settings", kOld, 0640);
  ASSERT_EQ(::symlink("real/settings", config().c_str()), 0);
  ASSERT_EQ(::symlink("config", (dir / "chain").c_str()), 0);

  ASSERT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_TRUE(S_ISLNK(lstatOf(config()).st_mode));
  EXPECT_EQ(readFile(dir / "real/settings"), kNew);
  EXPECT_EQ(lstatOf(dir / "real/settings").st_mode & 07777, 0640u);
  EXPECT_EQ(listDir(dir / "real"), Names{"settings"});
  EXPECT_EQ(listDir(dir.path()), (Names{"chain", "config", "real"}));
}

TEST_F(ConfigSaveTest, DanglingSymlinkCreatesItsTarget) {
  ASSERT_EQ(::symlink("missing", config().c_str()), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_TRUE(S_ISLNK(lstatOf(config()).st_mode));
  EXPECT_EQ(readFile(dir / "missing"), kNew);
}

// What cannot be replaced or written fails the save and leaves everything as it was.
TEST_F(ConfigSaveTest, UnwritableTargetsFail) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // makes "config" in the directory
  };
  const Case cases[] = {
      {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
      {"symlink to a directory",
       [](const std::string& p) { ASSERT_EQ(::symlink(".", p.c_str()), 0); }},
      {"symlink loop", [](const std::string& p) { ASSERT_EQ(::symlink("config", p.c_str()), 0); }},
      // Written in place as a device: the write reports the full disk.
      {"symlink to /dev/full",
       [](const std::string& p) { ASSERT_EQ(::symlink("/dev/full", p.c_str()), 0); }},
      // No reader: the open fails at once instead of waiting for one.
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    c.make(d / "config");
    const struct stat before = lstatOf(d / "config");
    EXPECT_FALSE(saveConfig(kNewRecord, d.path()));
    const struct stat after = lstatOf(d / "config");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(listDir(d.path()), Names{"config"});
  }
}

TEST_F(ConfigSaveTest, SymlinkToDevNullIsWrittenInPlace) {
  ASSERT_EQ(::symlink("/dev/null", config().c_str()), 0);
  EXPECT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_TRUE(S_ISLNK(lstatOf(config()).st_mode));
  EXPECT_TRUE(S_ISCHR(lstatOf("/dev/null").st_mode));
}

TEST_F(ConfigSaveTest, RootKeepsTheOldOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  writeFile(config(), kOld);
  ASSERT_EQ(::chown(config().c_str(), 65534, 65534), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(lstatOf(config()).st_uid, 65534u);
  EXPECT_EQ(lstatOf(config()).st_gid, 65534u);
  EXPECT_EQ(lstatOf(config()).st_mode & 07777, 0644u);
}

// Another user's "config" that we may write, in a directory open to everyone: replaced by a new
// file, it would become ours (and its owner might no longer write it), and in a sticky directory
// the rename is refused. It is written in place and stays theirs. Needs root to make the fixture;
// the save runs in a child as a third user, without any capability.
TEST_F(ConfigSaveTest, AnotherUsersFileInASharedDirectoryStaysTheirs) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make a file that belongs to another user";
  constexpr uid_t kOwner = 65534, kEditor = 65533;
  for (mode_t dirMode : {01777, 0777}) {
    SCOPED_TRACE(dirMode == 01777 ? "sticky directory" : "plain directory");
    TempDir d;
    ASSERT_EQ(::chmod(d.path().c_str(), dirMode), 0);
    writeFile(d / "config", kOld, 0664);
    ASSERT_EQ(::chown((d / "config").c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod((d / "config").c_str(), 0666), 0);
    const ino_t inode = lstatOf(d / "config").st_ino;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const bool dropped = ::setgroups(0, nullptr) == 0 &&
                           ::setresgid(kEditor, kEditor, kEditor) == 0 &&
                           ::setresuid(kEditor, kEditor, kEditor) == 0;
      ::_exit(!dropped ? 2 : saveConfig(kNewRecord, d.path()) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save failed; 2: could not become user " << kEditor;
    EXPECT_EQ(readFile(d / "config"), kNew);
    const struct stat after = lstatOf(d / "config");
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kOwner);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    EXPECT_EQ(listDir(d.path()), Names{"config"});
  }
}

// As root these run again without the override capabilities (see runHereWithoutOverride), so
// that the file modes are what decides.
TEST_F(ConfigSaveTest, PermissionReadOnlyFileFailsAndStaysUntouched) {
  if (!config_test::runHereWithoutOverride()) return;
  writeFile(config(), kOld, 0444);
  const ino_t inode = lstatOf(config()).st_ino;
  EXPECT_FALSE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(readFile(config()), kOld);
  EXPECT_EQ(lstatOf(config()).st_ino, inode);
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, PermissionReadOnlyDirectoryWritesTheFileInPlace) {
  if (!config_test::runHereWithoutOverride()) return;
  writeFile(config(), kOld, 0644);
  const ino_t inode = lstatOf(config()).st_ino;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_TRUE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(readFile(config()), kNew);
  EXPECT_EQ(lstatOf(config()).st_ino, inode);
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, PermissionReadOnlyDirectoryWithoutFileFails) {
  if (!config_test::runHereWithoutOverride()) return;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(listDir(dir.path()), Names{});
}

// Injected failures, one step at a time.
SaveStep gFailing;
int gDirSyncErrno = 0;
int failAt(SaveStep step) {
  return step == gFailing ? EIO : 0;
}

struct StepCase {
  SaveStep step;
  const char* name;
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}
const StepCase kSteps[] = {
    {SaveStep::Create, "Create"}, {SaveStep::Write, "Write"},   {SaveStep::Fsync, "Fsync"},
    {SaveStep::Close, "Close"},   {SaveStep::Rename, "Rename"}, {SaveStep::DirSync, "DirSync"},
};

class ConfigSaveFaultTest : public ::testing::TestWithParam<StepCase> {
 protected:
  void SetUp() override {
    gFailing = GetParam().step;
    setSaveFaultHook(failAt);
  }
  void TearDown() override { setSaveFaultHook(nullptr); }
  TempDir dir;
};

TEST_P(ConfigSaveFaultTest, ReplaceFailsLeavingOldFileAndNoNewOne) {
  writeFile(dir / "config", kOld, 0600);
  const ino_t inode = lstatOf(dir / "config").st_ino;
  const int fdsBefore = config_test::openFdCount();
  EXPECT_FALSE(saveConfig(kNewRecord, dir.path()));
  EXPECT_EQ(config_test::openFdCount(), fdsBefore);
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
  if (GetParam().step == SaveStep::DirSync) {
    // The new file is already in place; only its lasting on disk is in doubt.
    EXPECT_EQ(readFile(dir / "config"), kNew);
  } else {
    EXPECT_EQ(readFile(dir / "config"), kOld);
    EXPECT_EQ(lstatOf(dir / "config").st_ino, inode);
  }
  EXPECT_EQ(lstatOf(dir / "config").st_mode & 07777, 0600u);
}

TEST_P(ConfigSaveFaultTest, NewFileFailsLeavingNothing) {
  EXPECT_FALSE(saveConfig(kNewRecord, dir.path()));
  const Names expected = GetParam().step == SaveStep::DirSync ? Names{"config"} : Names{};
  EXPECT_EQ(listDir(dir.path()), expected);
}

// In place (a hard-linked file) the steps that exist there report their failure too.
TEST_P(ConfigSaveFaultTest, InPlaceWriteReportsFailure) {
  const SaveStep step = GetParam().step;
  writeFile(dir / "config", kOld);
  ASSERT_EQ(::link((dir / "config").c_str(), (dir / "other").c_str()), 0);
  const bool inPlaceStep = step != SaveStep::Rename && step != SaveStep::DirSync;
  EXPECT_EQ(saveConfig(kNewRecord, dir.path()), !inPlaceStep);
  if (step == SaveStep::Create) {
    EXPECT_EQ(readFile(dir / "config"), kOld);
  }
  EXPECT_EQ(listDir(dir.path()), (Names{"config", "other"}));
}

// A file system that cannot flush a directory, or a directory we may not read, leaves the new
// file in place and the save succeeds; an I/O error there is still a failure (above).
int dirSyncUnsupported(SaveStep step) {
  return step == SaveStep::DirSync ? gDirSyncErrno : 0;
}

TEST(ConfigSaveDirSyncTest, UnsupportedDirectoryFlushIsNoFailure) {
  for (int err : {EINVAL, EACCES}) {
    TempDir dir;
    writeFile(dir / "config", kOld);
    gDirSyncErrno = err;
    setSaveFaultHook(dirSyncUnsupported);
    EXPECT_TRUE(saveConfig(kNewRecord, dir.path())) << "errno " << err;
    setSaveFaultHook(nullptr);
    EXPECT_EQ(readFile(dir / "config"), kNew);
    EXPECT_EQ(listDir(dir.path()), Names{"config"});
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigSaveFaultTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk, on a small tmpfs mounted in a private mount namespace of a child process, which
// reports what went wrong through a pipe. Skipped where no tmpfs can be mounted (not root).
TEST(ConfigSaveFullDiskTest, FullDiskFailsLeavingOldFile) {
  TempDir dir;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    auto report = [&](const std::string& message, int status) {
      (void)!::write(pipeFds[1], message.data(), message.size());
      ::_exit(status);
    };
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      report("cannot mount a tmpfs here (needs root): " + std::to_string(errno), 77);
    }
    const std::string config = dir / "config";
    writeFile(config, kOld);
    // Fill the disk to the last byte.
    const int filler = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(512, 'f');
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    while (::write(filler, "f", 1) > 0) {
    }
    ::close(filler);
    const ConfigRecord big = recordOf({std::string(8000, 'n')});
    if (saveConfig(big, dir.path())) report("the save on a full disk succeeded", 1);
    if (readFile(config) != kOld) report("the old file changed", 1);
    if (listDir(dir.path()) != Names{"config", "filler"}) report("a new file was left", 1);
    ::unlink((dir / "filler").c_str());
    if (!saveConfig(big, dir.path())) report("the save failed with room to spare", 1);
    if (readFile(config) != formatConfigBytes(big)) report("the new file is wrong", 1);
    ::umount(dir.path().c_str());
    report("", 0);
  }
  ::close(pipeFds[1]);
  std::string message;
  char buf[256];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
    message.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << message;
  EXPECT_EQ(WEXITSTATUS(status), 0) << message;
}

}  // namespace
