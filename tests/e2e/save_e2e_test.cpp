// Both ends of the save on a real terminal: the error screen that stays readable after the
// program has ended, and an old file that a failed save leaves exactly as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testkit/privilege.h"
#include "testkit/setup_terminal.h"

using namespace testkit;

namespace {

// Checks the error screen: every cell light grey, the message in black on grey on row 10 from
// column 27, the cursor shown on row 20, column 1.
void expectErrorScreen(SetupTerminal& t) {
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0) << status->describe();
  const VtermScreen& s = t.screen();
  const std::string message = "Cannot Access CONFIG File.";
  EXPECT_EQ(s.text(10, 27, static_cast<int>(message.size())), message) << t.report();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inMessage = row == 10 && col >= 27 && col < 27 + static_cast<int>(message.size());
      if (!inMessage) {
        ASSERT_EQ(s.ch(row, col), U' ') << "row " << row << " col " << col;
      }
      ASSERT_EQ(pcColours(s.cell(row, col)).bg, 7) << "row " << row << " col " << col << "\n"
                                                   << t.report();
      if (inMessage) {
        ASSERT_EQ(pcColours(s.cell(row, col)).fg, 0) << "col " << col;
      }
    }
  }
  EXPECT_EQ(s.cursorRow(), 20);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_TRUE(s.cursorVisible());
  EXPECT_EQ(t.modesChanged(), "");
}

}  // namespace

TEST(Save, AConfigThatIsADirectoryGivesTheErrorScreen) {
  SetupTerminal t;
  ASSERT_TRUE(std::filesystem::create_directory(t.dir() + "/config"));
  ASSERT_TRUE(t.startOnForm());
  t.press(xterm::kEsc);
  expectErrorScreen(t);
  EXPECT_TRUE(std::filesystem::is_directory(t.dir() + "/config"));
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{"config"});
}

// A read-only "config" for a user who may not write it: the save fails and the file keeps its
// bytes, whether or not that user may write the directory (a replace by rename would succeed
// there, so the program must check the file itself). As root, which may write anything, the run
// drops to the unprivileged user "nobody" so that the permission is really tested.
class ReadOnlyConfig : public testing::TestWithParam<mode_t> {};

TEST_P(ReadOnlyConfig, FailsTheSaveAndKeepsTheOldFile) {
  const std::string config = configBytes(sampleValues());
  SetupRunOptions o;
  o.config = config;
  ScratchDir bin(0755);
  if (testkit::isRoot()) {
    o.prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    // A copy that "nobody" may run, wherever the build tree lives.
    o.binary = bin / "setup";
    std::filesystem::copy_file(SETUP_BINARY, o.binary);
    ASSERT_EQ(chmod(o.binary.c_str(), 0755), 0);
  }
  SetupTerminal t(o);
  ASSERT_EQ(chmod((t.dir() + "/config").c_str(), 0444), 0);
  ASSERT_EQ(chmod(t.dir().c_str(), GetParam()), 0);
  ASSERT_TRUE(t.startOnForm());
  // The file was readable: the form shows its values. Then an accepted edit, so that the save
  // has something new to write.
  EXPECT_EQ(t.screen().text(3, 55, 7), "5551234");
  if (testkit::isRoot()) {
    std::ifstream status("/proc/" + std::to_string(t.pty().pid()) + "/status");
    std::string line;
    while (std::getline(status, line) && line.rfind("Uid:", 0) != 0) {
    }
    EXPECT_EQ(line.substr(0, 10), "Uid:\t65534") << "the program runs as nobody";
  }
  t.type("7");
  t.press(
      xterm::kEnter, [](const VtermScreen& s) { return s.cursorRow() == 5; }, "field 2");
  t.press(xterm::kEsc);
  expectErrorScreen(t);
  EXPECT_EQ(t.file(), config);
  EXPECT_EQ(listDir(t.dir()), std::vector<std::string>{"config"});
  chmod(t.dir().c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Save, ReadOnlyConfig, testing::Values(0755, 01777),
                         [](const testing::TestParamInfo<mode_t>& info) {
                           return info.param == 0755 ? std::string("directory_read_only")
                                                     : std::string("directory_writable");
                         });

TEST(Save, TheSavedFileHoldsTheValuesAsLoadedByteForByte) {
  // Bytes the form never shows or changes: tabs, quotes, commas, blanks at both ends, bytes
  // above 0x7F, and the two hidden lines.
  std::vector<std::string> values = sampleValues();
  values[2] = " \t\"a,b\" ";
  values[9] = "\xe9t\xe9";
  const std::string config = configBytes(values);
  SetupRunOptions o;
  o.config = config;
  SetupTerminal t(o);
  ASSERT_TRUE(t.startOnForm());
  t.press(xterm::kEsc);
  auto status = t.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(t.file(), config);
}
