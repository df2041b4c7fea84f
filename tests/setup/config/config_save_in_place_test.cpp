// Saves that meet a full disk or a "config" that cannot be renamed over, through the real file
// system: a small tmpfs and bind mounts in a private mount namespace of a child process. Skipped
// where no mount namespace can be had (not root).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/config_save_steps.h"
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

// Fills the file system that holds `dir` to its last byte.
void fillUp(const std::string& dir) {
  const int filler = ::open((dir + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const std::string block(512, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  while (::write(filler, "f", 1) > 0) {
  }
  ::close(filler);
}

// On a full disk the save fails and the old file is whole: replaced, nothing new is put in place;
// written in place, nothing is changed before the room for the new length is there, with
// fallocate or, where the file system cannot, by writing the bytes past the old end first (cut
// off again when they do not fit). With room again, the same save succeeds.
TEST(ConfigSaveFullDiskTest, FullDiskFailsLeavingTheOldFileWhole) {
  struct Case {
    const char* name;
    bool hardLinked;
    std::vector<config_test::InjectedFault> environment;
  };
  const Case cases[] = {
      {"replaced", false, {}},
      {"in place", true, {}},
      {"in place without fallocate", true, {{SaveStep::Reserve, EOPNOTSUPP}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string result = config_test::runInChild([&]() -> std::string {
      if (std::string why = config_test::enterPrivateMountNamespace(); !why.empty()) return why;
      if (::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
        return std::string(config_test::kSkipped) +
               "cannot mount a tmpfs: " + std::to_string(errno);
      }
      const std::string config = dir / "config";
      writeFile(config, kOld);
      Names names = {"config", "filler"};
      if (c.hardLinked) {
        if (::link(config.c_str(), (dir / "other").c_str()) != 0) return "cannot link";
        names.push_back("other");
      }
      const ino_t inode = lstatOf(config).st_ino;
      fillUp(dir.path());
      config_test::injectFaults(c.environment);
      const ConfigRecord big = recordOf({std::string(8000, 'n')});
      if (saveConfig(big, dir / "config")) return "the save on a full disk succeeded";
      if (readFile(config) != kOld) return "the old file changed";
      if (lstatOf(config).st_size != static_cast<off_t>(kOld.size()))
        return "the old file's size changed";
      if (listDir(dir.path()) != names) return "a new file was left";
      ::unlink((dir / "filler").c_str());
      names.erase(names.begin() + 1);
      if (!saveConfig(big, dir / "config")) return "the save failed with room to spare";
      if (readFile(config) != formatConfigBytes(big)) return "the new file is wrong";
      if (c.hardLinked &&
          (lstatOf(config).st_ino != inode || readFile(dir / "other") != readFile(config))) {
        return "the file was not written in place";
      }
      if (listDir(dir.path()) != names) return "a new file was left";
      return "";
    });
    if (config_test::isSkipped(result)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
  }
}

// A file bind-mounted onto "config" cannot be renamed over (EBUSY): it is written in place, and
// the file behind the mount gets the new content.
TEST(ConfigSaveMountTest, FileBindMountedOntoConfigIsWrittenInPlace) {
  ScratchDir dir;
  const std::string result = config_test::runInChild([&]() -> std::string {
    if (std::string why = config_test::enterPrivateMountNamespace(); !why.empty()) return why;
    writeFile(dir / "config", "the file under the mount\r\n");
    writeFile(dir / "real", kOld, 0640);
    if (::mount((dir / "real").c_str(), (dir / "config").c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return std::string(config_test::kSkipped) + "cannot bind-mount: " + std::to_string(errno);
    }
    const ConfigRecord record = recordOf({"new 1"});
    if (!saveConfig(record, dir / "config")) return "the save failed";
    if (readFile(dir / "real") != formatConfigBytes(record))
      return "the mounted file was not written";
    if ((lstatOf(dir / "real").st_mode & 07777) != 0640) return "the mode changed";
    if (listDir(dir.path()) != Names{"config", "real"}) return "a new file was left";
    ::umount((dir / "config").c_str());
    if (readFile(dir / "config") != "the file under the mount\r\n")
      return "the file under the mount changed";
    return "";
  });
  if (config_test::isSkipped(result)) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

}  // namespace
