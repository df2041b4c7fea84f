// Loading "config" from the file system: what counts as a file that cannot be opened, and that
// the load never keeps a file open or reads more than its thirteen lines.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "setup/config_file.h"
#include "tests/config/config_test_support.h"

namespace {

using config_test::crlf;
using config_test::recordOf;
using config_test::TempDir;

TEST(ConfigLoadTest, NoFileGivesEmptyValuesAndSaveWritesThirteenEmptyLines) {
  TempDir dir;
  ConfigRecord record;
  loadConfig(record, dir.path());
  EXPECT_EQ(record, ConfigRecord{});
  ASSERT_TRUE(saveConfig(record, dir.path()));
  EXPECT_EQ(config_test::readFile(dir / "config"), crlf(13));
}

// Anything but a regular file must neither hang the load nor be read without end.
TEST(ConfigLoadTest, NonRegularFilesCountAsUnopenable) {
  TempDir dir;
  const int fdsBefore = config_test::openFdCount();
  ConfigRecord record;

  ASSERT_EQ(::mkfifo((dir / "config").c_str(), 0644), 0);  // no writer: open must not wait
  loadConfig(record, dir.path());
  EXPECT_EQ(record, ConfigRecord{}) << "FIFO";
  ::unlink((dir / "config").c_str());

  ASSERT_EQ(::symlink("/dev/zero", (dir / "config").c_str()), 0);  // endless NULs
  loadConfig(record, dir.path());
  EXPECT_EQ(record, ConfigRecord{}) << "/dev/zero";
  ::unlink((dir / "config").c_str());

  ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
  loadConfig(record, dir.path());
  EXPECT_EQ(record, ConfigRecord{}) << "directory";

  EXPECT_EQ(config_test::openFdCount(), fdsBefore);
}

TEST(ConfigLoadTest, ClosesTheFileOnEveryPath) {
  TempDir dir;
  const std::string contents[] = {
      "",                       // nothing to read
      "a\r\nb",                 // short file
      std::string(40000, 'x'),  // too long a line
      crlf(13) + "more",        // the thirteenth line ends the read
      "a\x1a"
      "b",  // Ctrl-Z
  };
  const int fdsBefore = config_test::openFdCount();
  for (const std::string& content : contents) {
    config_test::writeFile(dir / "config", content);
    ConfigRecord record;
    loadConfig(record, dir.path());
    EXPECT_EQ(config_test::openFdCount(), fdsBefore) << content.substr(0, 10);
  }
}

// Thirteen lines followed by an enormous (sparse) stretch of NULs: reading past the thirteenth
// line would take hours, so a return at all shows that the load stops there.
TEST(ConfigLoadTest, StopsAfterTheThirteenthLineOfAHugeFile) {
  TempDir dir;
  std::string lines;
  for (int n = 1; n <= 13; ++n) lines += std::to_string(n) + "\r\n";
  config_test::writeFile(dir / "config", lines);
  ASSERT_EQ(::truncate((dir / "config").c_str(), off_t{1} << 40), 0);
  ConfigRecord record;
  loadConfig(record, dir.path());
  EXPECT_EQ(record.primaryNumber, "1");
  EXPECT_EQ(record.hiddenLine13, "13");
}

TEST(ConfigLoadTest, ReadOnlyFileLoads) {
  TempDir dir;
  config_test::writeFile(dir / "config", "a\r\nb\r\n", 0444);
  ConfigRecord record;
  loadConfig(record, dir.path());
  EXPECT_EQ(record, recordOf({"a", "b"}));
}

TEST(ConfigLoadPermissionTest, UnreadableFileGivesEmptyValues) {
  // As root this runs again without the override capabilities, where the mode counts.
  if (!config_test::runHereWithoutOverride()) return;
  TempDir dir;
  config_test::writeFile(dir / "config", "a\r\nb\r\n", 0200);
  ConfigRecord record;
  loadConfig(record, dir.path());
  EXPECT_EQ(record, ConfigRecord{});
}

}  // namespace
