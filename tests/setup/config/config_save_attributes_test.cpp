// A replaced "config" keeps every property of the old file: its ACL and other extended
// attributes, its owner and its group, also where a new file would get others (a set-group-ID
// directory, a directory's default ACL). What the new file cannot be given, the save keeps by
// writing the old file in place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "testkit/privilege.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;

namespace {

using config_test::lstatOf;
using config_test::writeFile;
using testkit::readFile;
using testkit::recordOf;
using testkit::ScratchDir;

const std::string kOld = "old 1\r\n" + testkit::emptyLines(12);
const ConfigRecord kNewRecord = recordOf({"new 1"});
const std::string kNew = formatConfigBytes(kNewRecord);

constexpr const char* kAccessAcl = "system.posix_acl_access";
constexpr const char* kDefaultAcl = "system.posix_acl_default";

// A POSIX ACL as the kernel stores it in its attribute: a version, then (tag, rights, id) per
// entry, little-endian, in the order of the tags.
struct AclEntry {
  std::uint16_t tag;  // 1 owner, 2 named user, 4 owning group, 0x10 mask, 0x20 others
  std::uint16_t rights;
  std::uint32_t id = 0xFFFFFFFF;
};
std::string aclBytes(const std::vector<AclEntry>& entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  put(2, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.rights, 2);
    put(e.id, 4);
  }
  return bytes;
}

// The attribute's value, or "<none>".
std::string attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t n = ::lgetxattr(path.c_str(), name, value.data(), value.size());
  if (n < 0) return "<none>";
  value.resize(static_cast<std::size_t>(n));
  return value;
}

bool setAttribute(const std::string& path, const char* name, const std::string& value) {
  return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The owner and a named user may read and write, the owning group only read; the mask, which is
// what the mode shows as the group's rights, lets the named user write.
const std::string kAcl = aclBytes({{1, 6}, {2, 6, 65534}, {4, 4}, {0x10, 6}, {0x20, 0}});

// The file's chattr flags, or -1 where the file system keeps none.
long inodeFlags(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return ok ? flags : -1;
}

bool addInodeFlags(const std::string& path, int add) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= add;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (fd >= 0) ::close(fd);
  return ok && (inodeFlags(path) & add) == add;
}

// Flags an owner may set with chattr (+d no dump, +A no access times) are given to the new file.
// A file system that takes them and drops one would leave the new file without it: the old one
// is then written in place and keeps them all.
TEST(ConfigSaveAttributesTest, ChattrFlagsOfTheOwnerAreKept) {
  struct Case {
    const char* name;
    std::vector<config_test::InjectedFault> faults;
    bool inPlace;
  };
  const Case cases[] = {
      {"kept by the new file", {}, false},
      {"one dropped by the new file", {{SaveStep::Flags, EOPNOTSUPP}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string config = dir / "config";
    writeFile(config, kOld);
    constexpr int kFlags = FS_NODUMP_FL | FS_NOATIME_FL;
    if (!addInodeFlags(config, kFlags)) GTEST_SKIP() << "the file system here keeps no +d and +A";
    const ino_t inode = lstatOf(config).st_ino;
    config_test::injectFaults(c.faults);
    const SaveResult saved = saveConfig(kNewRecord, config);
    config_test::injectFaults({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(readFile(config), kNew);
    EXPECT_EQ(lstatOf(config).st_ino == inode, c.inPlace);
    EXPECT_EQ(inodeFlags(config) & kFlags, kFlags);
    EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
  }
}

TEST(ConfigSaveAttributesTest, AclAndUserAttributeAreKept) {
  ScratchDir dir;
  const std::string config = dir / "config";
  writeFile(config, kOld, 0600);
  if (!setAttribute(config, kAccessAcl, kAcl) || !setAttribute(config, "user.origin", "kept")) {
    GTEST_SKIP() << "no ACLs or user attributes on this file system: errno " << errno;
  }
  const std::string acl = attribute(config, kAccessAcl);
  const mode_t mode = lstatOf(config).st_mode & 07777;
  ASSERT_EQ(mode, 0660u) << "the mask is the mode's group part";
  const ino_t inode = lstatOf(config).st_ino;

  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config), kNew);
  EXPECT_NE(lstatOf(config).st_ino, inode) << "expected a new file put in place";
  EXPECT_EQ(attribute(config, kAccessAcl), acl) << "the owning group may still only read";
  EXPECT_EQ(attribute(config, "user.origin"), "kept");
  EXPECT_EQ(lstatOf(config).st_mode & 07777, mode);
  EXPECT_EQ(testkit::listDir(dir.path()), std::vector<std::string>{"config"});
}

// A new file in a directory with a default ACL inherits it; the old file had none, so neither
// may the file that replaces it.
TEST(ConfigSaveAttributesTest, DirectoryDefaultAclDoesNotReachTheReplacedFile) {
  ScratchDir dir;
  const std::string config = dir / "config";
  writeFile(config, kOld, 0600);
  const std::string defaults = aclBytes({{1, 7}, {2, 7, 65534}, {4, 5}, {0x10, 7}, {0x20, 5}});
  if (!setAttribute(dir.path(), kDefaultAcl, defaults)) {
    GTEST_SKIP() << "no ACLs on this file system: errno " << errno;
  }
  ASSERT_TRUE(saveConfig(kNewRecord, dir / "config"));
  EXPECT_EQ(readFile(config), kNew);
  EXPECT_EQ(attribute(config, kAccessAcl), "<none>");
  EXPECT_EQ(lstatOf(config).st_mode & 07777, 0600u);
}

constexpr uid_t kUser = 65533;
constexpr gid_t kUserGroup = 65533, kDirGroup = 65534, kOtherGroup = 65532;

// An attribute the user may see but not set (security.*, which needs CAP_SYS_ADMIN) cannot go to
// a new file: the old file is written in place and keeps it. Root makes the fixture; the save
// runs as an ordinary user who owns the file.
TEST(ConfigSaveAttributesTest, AttributeTheUserMayNotSetKeepsTheFileInPlace) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to set a security attribute";
  ScratchDir dir(0755);
  const std::string home = dir / "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), kUser, kUserGroup), 0);
  const std::string config = home + "/config";
  writeFile(config, kOld, 0644);
  ASSERT_EQ(::chown(config.c_str(), kUser, kUserGroup), 0);
  if (!setAttribute(config, "security.origin", "label")) {
    GTEST_SKIP() << "no security attributes on this file system: errno " << errno;
  }
  const ino_t inode = lstatOf(config).st_ino;
  EXPECT_EQ(config_test::runInChild([&]() -> std::string {
              if (!config_test::becomeUser(kUser, kUserGroup)) return "cannot become the user";
              return saveConfig(kNewRecord, home + "/config") ? "" : "the save failed";
            }),
            "");
  EXPECT_EQ(readFile(config), kNew);
  EXPECT_EQ(lstatOf(config).st_ino, inode);
  EXPECT_EQ(attribute(config, "security.origin"), "label");
  EXPECT_EQ(testkit::listDir(home), std::vector<std::string>{"config"});
}

// In a set-group-ID directory a new file takes the directory's group. The user's own "config"
// keeps its group: given back to the new file where the user is in that group, else by writing
// the old file in place.
TEST(ConfigSaveAttributesTest, SetGroupIdDirectoryKeepsTheFilesGroup) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to make the groups of this fixture";
  struct Case {
    const char* name;
    gid_t fileGroup;
    bool inPlace;
  };
  const Case cases[] = {
      {"the user's own group", kUserGroup, false},
      {"a group the user is not in", kOtherGroup, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(0755);
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), kUser, kDirGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    const std::string config = shared + "/config";
    writeFile(config, kOld, 0640);
    ASSERT_EQ(::chown(config.c_str(), kUser, c.fileGroup), 0);
    const ino_t inode = lstatOf(config).st_ino;
    EXPECT_EQ(config_test::runInChild([&]() -> std::string {
                if (!config_test::becomeUser(kUser, kUserGroup)) return "cannot become the user";
                return saveConfig(kNewRecord, shared + "/config") ? "" : "the save failed";
              }),
              "");
    EXPECT_EQ(readFile(config), kNew);
    const struct stat after = lstatOf(config);
    EXPECT_EQ(after.st_gid, c.fileGroup);
    EXPECT_EQ(after.st_uid, kUser);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_ino == inode, c.inPlace);
    EXPECT_EQ(testkit::listDir(shared), std::vector<std::string>{"config"});
  }
}

// An ordinary user's own set-user-ID file keeps the bit on the new file: it is given after the
// writes, which clear it for anyone without CAP_FSETID.
TEST(ConfigSaveAttributesTest, SetIdBitsOfAnOrdinaryOwnersFileAreKept) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to make the user of this fixture";
  ScratchDir dir(0755);
  const std::string home = dir / "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), kUser, kUserGroup), 0);
  const std::string config = home + "/config";
  writeFile(config, kOld);
  ASSERT_EQ(::chown(config.c_str(), kUser, kUserGroup), 0);
  ASSERT_EQ(::chmod(config.c_str(), 04644), 0);
  const ino_t inode = lstatOf(config).st_ino;
  EXPECT_EQ(config_test::runInChild([&]() -> std::string {
              if (!config_test::becomeUser(kUser, kUserGroup)) return "cannot become the user";
              return saveConfig(kNewRecord, config) ? "" : "the save failed";
            }),
            "");
  EXPECT_EQ(readFile(config), kNew);
  EXPECT_NE(lstatOf(config).st_ino, inode) << "the file was to be replaced";
  EXPECT_EQ(lstatOf(config).st_mode & 07777, 04644u);
}

// Root saving someone else's set-user-ID and set-group-ID file: the new file gets the owner first,
// since a change of owner clears both bits, and the mode after.
TEST(ConfigSaveAttributesTest, RootKeepsTheOwnerAndTheSetIdBitsOfAnotherUsersFile) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to give a file to another user";
  ScratchDir dir;
  const std::string config = dir / "config";
  writeFile(config, kOld);
  ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(config.c_str(), 06755), 0);
  const ino_t inode = lstatOf(config).st_ino;
  ASSERT_TRUE(saveConfig(kNewRecord, config));
  const struct stat after = lstatOf(config);
  EXPECT_NE(after.st_ino, inode) << "the file was to be replaced";
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
  EXPECT_EQ(after.st_mode & 07777, 06755u);
}

}  // namespace
