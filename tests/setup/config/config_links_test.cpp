// A symlink "config", or any link on its way to the file, planted by someone else in a directory
// that everyone may write to: the load and the save do not follow it, as the kernel does not with
// fs.protected_symlinks, so no one can point the user's save at a file of the user's choosing.
// Root makes the fixture; the load and the save run as an ordinary user, without any capability.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

constexpr uid_t kUser = 65533, kDirOwner = 65532, kStranger = 65534;

TEST(ConfigLinksTest, LinksInSharedStickyDirectoriesAreFollowedOnlyFromTrustedOwners) {
  if (!testkit::isRoot()) GTEST_SKIP() << "needs root: to make links that belong to other users";
  struct Case {
    const char* name;
    mode_t dirMode;
    uid_t linkOwner;
    uid_t hopOwner;  // owner of a second link on the way; 0: none
    bool followed;
  };
  const Case cases[] = {
      {"a stranger's link in a sticky, world-writable directory", 01777, kStranger, 0, false},
      {"the user's own link there", 01777, kUser, 0, true},
      {"the directory owner's link there", 01777, kDirOwner, 0, true},
      {"a stranger's link on the way there", 01777, kUser, kStranger, false},
      {"a stranger's link in a world-writable directory that is not sticky", 0777, kStranger, 0,
       true},
      {"a stranger's link in a sticky directory only its group may write", 01775, kStranger, 0,
       true},
  };
  const ConfigRecord oldRecord = recordOf({"the user's own settings"});
  const std::string oldBytes = formatConfigBytes(oldRecord);
  const ConfigRecord newRecord = recordOf({"new"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir(0755);
    const std::string home = dir / "home";
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), kUser, kUser), 0);
    const std::string victim = home + "/settings";
    writeFile(victim, oldBytes, 0644);
    ASSERT_EQ(::chown(victim.c_str(), kUser, kUser), 0);
    const std::string shared = dir / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), kDirOwner, kDirOwner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.dirMode), 0);
    const std::string config = shared + "/config";
    if (c.hopOwner != 0) {
      ASSERT_EQ(::symlink(victim.c_str(), (shared + "/hop").c_str()), 0);
      ASSERT_EQ(::lchown((shared + "/hop").c_str(), c.hopOwner, c.hopOwner), 0);
      ASSERT_EQ(::symlink("hop", config.c_str()), 0);
    } else {
      ASSERT_EQ(::symlink(victim.c_str(), config.c_str()), 0);
    }
    ASSERT_EQ(::lchown(config.c_str(), c.linkOwner, c.linkOwner), 0);

    const std::string seen = config_test::runInChild([&]() -> std::string {
      if (!config_test::becomeUser(kUser, kUser)) return "cannot become the user";
      ConfigRecord loaded;
      loadConfig(loaded, shared + "/config");
      const std::string load = loaded == oldRecord        ? "loaded the file"
                               : loaded == ConfigRecord{} ? "loaded nothing"
                                                          : "loaded something else";
      return load + (saveConfig(newRecord, shared + "/config") ? ", saved" : ", save failed");
    });
    EXPECT_EQ(seen, c.followed ? "loaded the file, saved" : "loaded nothing, save failed");
    EXPECT_EQ(readFile(victim), c.followed ? formatConfigBytes(newRecord) : oldBytes);
    EXPECT_TRUE(S_ISLNK(lstatOf(config).st_mode));
  }
}

}  // namespace
