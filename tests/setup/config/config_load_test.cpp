// Loading "config" from the file system: what counts as a file that cannot be opened, and that
// the load never keeps a file open or reads more than its thirteen lines.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "setup/config/config_file.h"
#include "tests/setup/config/config_test_support.h"

using namespace setup;

namespace {

using testkit::emptyLines;
using testkit::recordOf;
using testkit::ScratchDir;

TEST(ConfigLoadTest, NoFileGivesEmptyValuesAndSaveWritesThirteenEmptyLines) {
  ScratchDir dir;
  ConfigRecord record;
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, ConfigRecord{});
  ASSERT_TRUE(saveConfig(record, dir / "config"));
  EXPECT_EQ(testkit::readFile(dir / "config"), emptyLines(13));
}

// Anything but a regular file must neither hang the load nor be read without end.
TEST(ConfigLoadTest, NonRegularFilesCountAsUnopenable) {
  ScratchDir dir;
  const int fdsBefore = config_test::openFdCount();
  ConfigRecord record;

  ASSERT_EQ(::mkfifo((dir / "config").c_str(), 0644), 0);  // no writer: open must not wait
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, ConfigRecord{}) << "FIFO";
  ::unlink((dir / "config").c_str());

  ASSERT_EQ(::symlink("/dev/zero", (dir / "config").c_str()), 0);  // endless NULs
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, ConfigRecord{}) << "/dev/zero";
  ::unlink((dir / "config").c_str());

  ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, ConfigRecord{}) << "directory";

  EXPECT_EQ(config_test::openFdCount(), fdsBefore);
}

TEST(ConfigLoadTest, ClosesTheFileOnEveryPath) {
  ScratchDir dir;
  const std::string contents[] = {
      "",                       // nothing to read
      "a\r\nb",                 // short file
      std::string(40000, 'x'),  // too long a line
      emptyLines(13) + "more",  // the thirteenth line ends the read
      "a\x1a"
      "b",  // Ctrl-Z
  };
  const int fdsBefore = config_test::openFdCount();
  for (const std::string& content : contents) {
    config_test::writeFile(dir / "config", content);
    ConfigRecord record;
    loadConfig(record, dir / "config");
    EXPECT_EQ(config_test::openFdCount(), fdsBefore) << content.substr(0, 10);
  }
}

// Bytes this process has read so far, from the kernel's own count.
long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// A hole in a sparse file reads as NULs, which the load drops: fewer than thirteen lines around a
// hole of a gigabyte load as if the hole were one NUL, and the hole itself is never read.
TEST(ConfigLoadTest, AHoleInASparseFileActsAsANulAndIsNotRead) {
  constexpr off_t kHole = off_t{1} << 30;
  struct Case {
    const char* name;
    std::string before, after;  // `after` starts past the hole; empty: the hole ends the file
    ConfigRecord expected;
  };
  const Case cases[] = {
      {"between lines", "a\r\n", "b\r\n", recordOf({"a", "b"})},
      {"inside a line", "a", "b\r\nc", recordOf({"ab", "c"})},
      {"between CR and LF", "a\r", "\nb", recordOf({"a", "\nb"})},
      {"between LF and CR", "a\n", "\rb", recordOf({"a\n", "b"})},
      {"at the end, after a CR", "a\r", "", recordOf({"a"})},
      {"at the end, after a CR LF", "a\r\n", "", recordOf({"a", ""})},
      {"the whole file", "", "", recordOf({""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    config_test::writeFile(dir / "config", c.before);
    const std::string path = dir / "config";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const off_t end = static_cast<off_t>(c.before.size()) + kHole;
    if (c.after.empty()) {
      ASSERT_EQ(::ftruncate(fd, end), 0);
    } else {
      ASSERT_EQ(::pwrite(fd, c.after.data(), c.after.size(), end),
                static_cast<ssize_t>(c.after.size()));
    }
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    if (hole < 0 || hole >= end) GTEST_SKIP() << "this file system stores no holes";
    ConfigRecord record;
    const long long readBefore = bytesReadSoFar();
    loadConfig(record, dir / "config");
    const long long read = bytesReadSoFar() - readBefore;
    EXPECT_EQ(record, c.expected);
    EXPECT_LT(read, 1 << 20) << "bytes read";
  }
}

// Thirteen lines followed by many megabytes more: the load stops after the thirteenth line.
TEST(ConfigLoadTest, StopsAfterTheThirteenthLineOfAHugeFile) {
  ScratchDir dir;
  std::string lines;
  for (int n = 1; n <= 13; ++n) lines += std::to_string(n) + "\r\n";
  config_test::writeFile(dir / "config", lines + std::string(16 << 20, 'x'));
  ConfigRecord record;
  const long long readBefore = bytesReadSoFar();
  loadConfig(record, dir / "config");
  EXPECT_LT(bytesReadSoFar() - readBefore, 1 << 20) << "bytes read";
  EXPECT_EQ(record.primaryNumber, "1");
  EXPECT_EQ(record.hiddenLine13, "13");
}

TEST(ConfigLoadTest, ReadOnlyFileLoads) {
  ScratchDir dir;
  config_test::writeFile(dir / "config", "a\r\nb\r\n", 0444);
  ConfigRecord record;
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, recordOf({"a", "b"}));
}

TEST(ConfigLoadPermissionTest, UnreadableFileGivesEmptyValues) {
  // As root this runs again without the override capabilities, where the mode counts.
  if (!config_test::runHereWithoutOverride()) return;
  ScratchDir dir;
  config_test::writeFile(dir / "config", "a\r\nb\r\n", 0200);
  ConfigRecord record;
  loadConfig(record, dir / "config");
  EXPECT_EQ(record, ConfigRecord{});
}

}  // namespace
