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

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/config_save_steps.h"
#include "testkit/privilege.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;

namespace {

using config_test::lstatOf;
using config_test::writeFile;
using testkit::listDir;
using testkit::readFile;
using testkit::recordOf;
using testkit::ScratchDir;
using Names = std::vector<std::string>;

const std::string kOld = "old 1\r\nold 2\r\n" + testkit::emptyLines(11);
const ConfigRecord kNewRecord = recordOf({"new 1", "new 2", "new 3"});
const std::string kNew = formatConfigBytes(kNewRecord);

class ConfigSaveTest : public ::testing::Test {
 protected:
  void TearDown() override { setSaveFaultHook(nullptr); }
  std::string config() const { return dir / "config"; }
  ScratchDir dir;
};

TEST_F(ConfigSaveTest, NewFileGetsDefaultModeLessUmask) {
  for (mode_t mask : {022, 077}) {
    ::unlink(config().c_str());
    const mode_t before = ::umask(mask);
    const SaveResult saved = saveConfig(kNewRecord, dir / "config");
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
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config()), kNew);
  EXPECT_EQ(lstatOf(config()).st_mode & 07777, 0604u);
  EXPECT_NE(lstatOf(config()).st_ino, oldInode) << "expected a new file put in place";
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

// The bits above 0777 are kept too: a set-user-ID, set-group-ID or sticky "config" stays so.
TEST_F(ConfigSaveTest, ReplacesTheFileKeepingItsSetIdAndStickyBits) {
  for (mode_t mode : {04644, 02640, 01644, 06755}) {
    SCOPED_TRACE(testing::Message() << "mode 0" << std::oct << mode);
    ::unlink(config().c_str());
    writeFile(config(), kOld);
    ASSERT_EQ(::chmod(config().c_str(), mode), 0);
    ASSERT_EQ(lstatOf(config()).st_mode & 07777, mode);
    const ino_t oldInode = lstatOf(config()).st_ino;
    ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
    EXPECT_EQ(readFile(config()), kNew);
    EXPECT_NE(lstatOf(config()).st_ino, oldInode) << "expected a new file put in place";
    EXPECT_EQ(lstatOf(config()).st_mode & 07777, mode);
  }
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

// A save killed between naming its new file and the rename leaves it beside "config" under its
// temporary name. The next save removes such files of this user's own, and nothing else.
TEST_F(ConfigSaveTest, RemovesTheTemporaryFilesOfAKilledSave) {
  writeFile(config(), kOld);
  const std::string leftover = "config.tmp-0123456789abcdef";
  writeFile(dir / leftover, kNew, 0600);
  writeFile(dir / "config.tmp-fedcba9876543210", kOld, 0644);
  // Names of another form.
  Names kept = {"config.tmp-0123456789ABCDEF",  "config.tmp-0123456789abcde",
                "config.tmp-0123456789abcdef0", "other.tmp-0123456789abcdef",
                "config.tmp-0123456789abcdeg",  "xconfig.tmp-0123456789abcdef"};
  for (const std::string& name : kept) writeFile(dir / name, kNew);
  // The right form, but not a lone regular file: a symlink, a file with a second name, a
  // directory.
  ASSERT_EQ(::symlink("config", (dir / "config.tmp-1111111111111111").c_str()), 0);
  writeFile(dir / "linked", kNew);
  ASSERT_EQ(::link((dir / "linked").c_str(), (dir / "config.tmp-2222222222222222").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "config.tmp-3333333333333333").c_str(), 0755), 0);
  kept.insert(kept.end(), {"config.tmp-1111111111111111", "config.tmp-2222222222222222",
                           "config.tmp-3333333333333333", "linked"});
  if (testkit::isRoot()) {
    // Another user's, which root could remove but must not.
    writeFile(dir / "config.tmp-4444444444444444", kNew);
    ASSERT_EQ(::chown((dir / "config.tmp-4444444444444444").c_str(), 65534, 65534), 0);
    kept.push_back("config.tmp-4444444444444444");
  }
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config()), kNew);
  kept.push_back("config");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(listDir(dir.path()), kept);
}

TEST_F(ConfigSaveTest, HardLinkedFileIsWrittenInPlace) {
  writeFile(config(), kOld);
  ASSERT_EQ(::link(config().c_str(), (dir / "other").c_str()), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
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

  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_TRUE(S_ISLNK(lstatOf(config()).st_mode));
  EXPECT_EQ(readFile(dir / "real/settings"), kNew);
  EXPECT_EQ(lstatOf(dir / "real/settings").st_mode & 07777, 0640u);
  EXPECT_EQ(listDir(dir / "real"), Names{"settings"});
  EXPECT_EQ(listDir(dir.path()), (Names{"chain", "config", "real"}));
}

TEST_F(ConfigSaveTest, DanglingSymlinkCreatesItsTarget) {
  ASSERT_EQ(::symlink("missing", config().c_str()), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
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
    ScratchDir d;
    c.make(d / "config");
    const struct stat before = lstatOf(d / "config");
    EXPECT_FALSE(saveConfig(kNewRecord, d / "config"));
    const struct stat after = lstatOf(d / "config");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(listDir(d.path()), Names{"config"});
  }
}

TEST_F(ConfigSaveTest, SymlinkToDevNullIsWrittenInPlace) {
  ASSERT_EQ(::symlink("/dev/null", config().c_str()), 0);
  EXPECT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_TRUE(S_ISLNK(lstatOf(config()).st_mode));
  EXPECT_TRUE(S_ISCHR(lstatOf("/dev/null").st_mode));
}

TEST_F(ConfigSaveTest, RootKeepsTheOldOwner) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to give a file to another user";
  writeFile(config(), kOld);
  ASSERT_EQ(::chown(config().c_str(), 65534, 65534), 0);
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(lstatOf(config()).st_uid, 65534u);
  EXPECT_EQ(lstatOf(config()).st_gid, 65534u);
  EXPECT_EQ(lstatOf(config()).st_mode & 07777, 0644u);
}

// Another user's "config" that we may write, in a directory open to everyone: replaced by a new
// file, it would become ours (and its owner might no longer write it), and in a sticky directory
// the rename is refused. It is written in place and stays theirs. Needs root to make the fixture;
// the save runs in a child as a third user, without any capability.
TEST_F(ConfigSaveTest, AnotherUsersFileInASharedDirectoryStaysTheirs) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to make a file that belongs to another user";
  constexpr uid_t kOwner = 65534, kEditor = 65533;
  for (mode_t dirMode : {01777, 0777}) {
    SCOPED_TRACE(dirMode == 01777 ? "sticky directory" : "plain directory");
    ScratchDir d;
    ASSERT_EQ(::chmod(d.path().c_str(), dirMode), 0);
    writeFile(d / "config", kOld, 0664);
    ASSERT_EQ(::chown((d / "config").c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(::chmod((d / "config").c_str(), 0666), 0);
    const ino_t inode = lstatOf(d / "config").st_ino;
    EXPECT_EQ(config_test::runInChild([&]() -> std::string {
                if (!config_test::becomeUser(kEditor, kEditor)) return "cannot become the editor";
                return saveConfig(kNewRecord, d / "config") ? "" : "the save failed";
              }),
              "");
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
  EXPECT_FALSE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config()), kOld);
  EXPECT_EQ(lstatOf(config()).st_ino, inode);
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, PermissionReadOnlyDirectoryWritesTheFileInPlace) {
  if (!config_test::runHereWithoutOverride()) return;
  writeFile(config(), kOld, 0644);
  const ino_t inode = lstatOf(config()).st_ino;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config()), kNew);
  EXPECT_EQ(lstatOf(config()).st_ino, inode);
  EXPECT_EQ(listDir(dir.path()), Names{"config"});
}

TEST_F(ConfigSaveTest, PermissionReadOnlyDirectoryWithoutFileFails) {
  if (!config_test::runHereWithoutOverride()) return;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_FALSE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(listDir(dir.path()), Names{});
}

// Injected failures, one step at a time, in every kind of save. A step that a kind of save does
// not take changes nothing there.
enum class Outcome {
  Replaced,        // saved: a new file in the old one's place
  InPlace,         // saved: the old file rewritten (a property the new file could not take)
  FailsUntouched,  // failed: the old file, or no file, as it was
  FailsInPlace,    // failed: the new content is in place, only its lasting is in doubt
  FailsLoadsNew,   // failed after in-place bytes changed: the file still loads as the new values
};

enum Kind {
  kReplace,             // an ordinary "config", replaced by an unnamed new file
  kReplaceNamed,        // the same where the file system cannot make unnamed files
  kCreate,              // no "config" yet
  kCreateNamed,         // no "config", no unnamed files
  kGrowInPlace,         // a hard-linked "config" shorter than the new content
  kShrinkInPlace,       // a hard-linked "config" longer than the new content
  kGrowWithoutReserve,  // shorter, on a file system that cannot reserve room
  kKindCount
};

struct KindSetup {
  const char* name;
  bool exists;
  std::string old;
  bool hardLinked;
  std::vector<config_test::InjectedFault> environment;
};

const std::string kLongOld = formatConfigBytes(recordOf({std::string(300, 'o')}));

const KindSetup kKinds[kKindCount] = {
    {"replace", true, kOld, false, {}},
    {"replace, named new file", true, kOld, false, {{SaveStep::Create, EOPNOTSUPP, 1}}},
    {"create", false, "", false, {}},
    {"create, named new file", false, "", false, {{SaveStep::Create, EOPNOTSUPP, 1}}},
    {"grow in place", true, kOld, true, {}},
    {"shrink in place", true, kLongOld, true, {}},
    {"grow in place without fallocate", true, kOld, true, {{SaveStep::Reserve, EOPNOTSUPP}}},
};

struct StepCase {
  SaveStep step;
  const char* name;
  std::array<Outcome, kKindCount> outcome;  // by Kind
};
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr Outcome R = Outcome::Replaced, IP = Outcome::InPlace, FU = Outcome::FailsUntouched,
                  FI = Outcome::FailsInPlace, LN = Outcome::FailsLoadsNew;
// Columns: replace, replace named, create, create named, grow, shrink, grow without fallocate.
const StepCase kSteps[] = {
    {SaveStep::Create, "Create", {FU, FU, FU, FU, FU, FU, FU}},
    {SaveStep::Owner, "Owner", {IP, IP, R, R, IP, IP, IP}},
    {SaveStep::Reserve, "Reserve", {R, R, R, R, FU, FU, FU}},
    // In place the first write changes no byte yet (without fallocate: the bytes past the old
    // end come first, and are cut off again).
    {SaveStep::Write, "Write", {FU, FU, FU, FU, FU, FU, FU}},
    {SaveStep::Attributes, "Attributes", {IP, IP, R, R, IP, IP, IP}},
    {SaveStep::Fsync, "Fsync", {FU, FU, FU, FU, LN, LN, LN}},
    {SaveStep::Truncate, "Truncate", {R, R, R, R, IP, LN, IP}},
    {SaveStep::Link, "Link", {FU, R, FU, R, IP, IP, IP}},
    // An unnamed new "config" is linked under its final name before the close.
    {SaveStep::Close, "Close", {FU, FU, FI, FU, LN, LN, LN}},
    {SaveStep::Rename, "Rename", {FU, FU, R, FU, IP, IP, IP}},
    {SaveStep::DirSync, "DirSync", {FI, FI, FI, FI, IP, IP, IP}},
};

class ConfigSaveFaultTest : public ::testing::TestWithParam<StepCase> {
 protected:
  void TearDown() override { config_test::injectFaults({}); }
};

TEST_P(ConfigSaveFaultTest, EachKindOfSaveEndsAsItShould) {
  for (int kind = 0; kind < kKindCount; ++kind) {
    const KindSetup& setup = kKinds[kind];
    const Outcome outcome = GetParam().outcome[kind];
    SCOPED_TRACE(setup.name);
    ScratchDir dir;
    const std::string config = dir / "config";
    Names names;
    if (setup.exists) {
      writeFile(config, setup.old, 0600);
      names.push_back("config");
      if (setup.hardLinked) {
        ASSERT_EQ(::link(config.c_str(), (dir / "other").c_str()), 0);
        names.push_back("other");
      }
    } else if (outcome != Outcome::FailsUntouched) {
      names.push_back("config");
    }
    const ino_t inode = lstatOf(config).st_ino;
    std::vector<config_test::InjectedFault> faults = {{GetParam().step, EIO}};
    faults.insert(faults.end(), setup.environment.begin(), setup.environment.end());
    config_test::injectFaults(faults);
    const int fdsBefore = config_test::openFdCount();

    const SaveResult saved = saveConfig(kNewRecord, dir / "config");
    config_test::injectFaults({});

    EXPECT_EQ(saved.ok(), outcome == Outcome::Replaced || outcome == Outcome::InPlace);
    if (!saved) {  // the failure named is the one injected, not what a clean-up met after it
      EXPECT_EQ(saved.step, GetParam().step);
      EXPECT_EQ(saved.err, EIO);
    }
    EXPECT_EQ(config_test::openFdCount(), fdsBefore);
    EXPECT_EQ(listDir(dir.path()), names);
    const std::string now = readFile(config);
    switch (outcome) {
      case Outcome::Replaced:
      case Outcome::FailsInPlace:
        EXPECT_EQ(now, kNew);
        if (setup.exists) {
          EXPECT_NE(lstatOf(config).st_ino, inode);
        }
        break;
      case Outcome::InPlace:
        EXPECT_EQ(now, kNew);
        EXPECT_EQ(lstatOf(config).st_ino, inode);
        break;
      case Outcome::FailsUntouched:
        if (setup.exists) {
          EXPECT_EQ(now, setup.old);
          EXPECT_EQ(lstatOf(config).st_ino, inode);
        }
        break;
      case Outcome::FailsLoadsNew:
        EXPECT_EQ(parseConfigBytes(now), kNewRecord);
        EXPECT_EQ(lstatOf(config).st_ino, inode);
        break;
    }
    if (setup.exists) {
      EXPECT_EQ(lstatOf(config).st_mode & 07777, 0600u);
    }
    if (setup.hardLinked) {
      EXPECT_EQ(readFile(dir / "other"), now);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, ConfigSaveFaultTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures that are no failure of the save: a file system without unnamed files (or without a way
// to name one) gets a named new file; a "config" that cannot be renamed over (a file bind-mounted
// onto it: EBUSY) is written in place; a directory that cannot be flushed, or read, is no reason
// to doubt a file already in place.
TEST(ConfigSaveFallbackTest, SaveSucceedsTheOtherWay) {
  struct Case {
    config_test::InjectedFault fault;
    bool inPlace;
  };
  const Case cases[] = {
      {{SaveStep::Create, EOPNOTSUPP, 1}, false}, {{SaveStep::Create, EISDIR, 1}, false},
      {{SaveStep::Create, EINVAL, 1}, false},     {{SaveStep::Link, ENOENT}, false},
      {{SaveStep::Link, EPERM}, false},           {{SaveStep::Rename, EBUSY}, true},
      {{SaveStep::Rename, EXDEV}, true},          {{SaveStep::DirSync, EINVAL}, false},
      {{SaveStep::DirSync, EACCES}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "step " << static_cast<int>(c.fault.step) << ", errno " << c.fault.err);
    ScratchDir dir;
    writeFile(dir / "config", kOld, 0640);
    const ino_t inode = lstatOf(dir / "config").st_ino;
    config_test::injectFaults({c.fault});
    EXPECT_TRUE(saveConfig(kNewRecord, dir / "config"));
    config_test::injectFaults({});
    EXPECT_EQ(readFile(dir / "config"), kNew);
    EXPECT_EQ(lstatOf(dir / "config").st_ino == inode, c.inPlace);
    EXPECT_EQ(lstatOf(dir / "config").st_mode & 07777, 0640u);
    EXPECT_EQ(listDir(dir.path()), Names{"config"});
  }
}

}  // namespace
