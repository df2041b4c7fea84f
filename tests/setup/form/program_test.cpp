#include "setup/form/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "setup/config/config_file.h"
#include "setup/form/field_loop.h"
#include "testkit/fixtures.h"
#include "testkit/scratch_dir.h"
#include "tests/setup/form/app_test_support.h"

using namespace console;
using namespace setup;

namespace {

using namespace keys;

using testkit::configBytes;

const std::string kEmptyFile = testkit::emptyLines(13);

const std::vector<std::string> kLines = {
    "5551234",   "5559876",      "",  "1",           "2400",        "Y",
    "N",         "TERMINAL0001", "N", "C:\\INQ.DAT", "C:\\RSP.DAT", "hidden, \"12\"",
    "\tline 13 "};

struct Session {
  testkit::ScratchDir dir;
  RecordingBackend keyboard;
  TextConsole console{keyboard};
  RunEnd end{};

  explicit Session(const std::vector<KeyString>& keys) : keyboard(keys) {}
  Session& run() {
    end = runSetup(console, dir / "config");
    return *this;
  }
  const Screen& screen() const { return console.screen(); }
  void writeConfig(const std::string& bytes) const { testkit::writeFile(dir / "config", bytes); }
  std::string readConfig() const { return testkit::readFile(dir / "config"); }
};

void expectBlankScreen(const Screen& screen, std::uint8_t attr) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen.cell(r, c), (Cell{32, attr})) << r << "," << c;
}

TEST(Program, WithoutAFileShowsEmptyFieldsAndSavesThirteenEmptyLines) {
  Session s({esc});
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  const Screen& start = s.keyboard.sights.at(0).screen;
  EXPECT_EQ(start.cursorRow(), 3);
  EXPECT_EQ(start.cursorShownColumn(), 55);
  EXPECT_TRUE(start.cursorVisible());
  for (int row = 3; row <= 23; row += 2)
    EXPECT_EQ(cellsOf(start, row, 55, 80), std::string(26, ' ')) << row;
  EXPECT_EQ(s.readConfig(), kEmptyFile);
  // A good save ends on a blank screen in normal colours, cursor home and shown.
  expectBlankScreen(s.screen(), 0x07);
  EXPECT_EQ(s.screen().cursorRow(), 1);
  EXPECT_EQ(s.screen().cursorShownColumn(), 1);
  EXPECT_TRUE(s.screen().cursorVisible());
  EXPECT_EQ(s.keyboard.bells(), 0);
}

// Only Esc saves: a terminal that hangs up, even after values were stored, leaves the file alone
// and the screen as it was.
TEST(Program, AKeyboardThatGoesAwayEndsTheRunWithoutSaving) {
  Session s(cat({typed("9"), {enter}, typed("1")}));
  s.keyboard.hangUpAtEnd();
  s.writeConfig(configBytes(kLines));
  s.run();
  EXPECT_EQ(s.end, RunEnd::KeyboardGone);
  EXPECT_EQ(s.readConfig(), configBytes(kLines));
  EXPECT_EQ(cellsOf(s.screen(), 3, 55, 61), "9551234");
  EXPECT_EQ(cellsOf(s.screen(), 5, 55, 61), "1559876");
}

TEST(Program, APasteConfirmedWithEnterIsSaved) {
  Session s({key::pasted("555 867 5309"), enter, esc});
  s.writeConfig(configBytes(kLines));
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  std::vector<std::string> want = kLines;
  want[0] = "555 867 5309";
  EXPECT_EQ(s.readConfig(), configBytes(want));
}

// Control bytes in every shown value stand in their cells as glyphs and, passed over with Down
// or Enter, are written back as they were.
TEST(Program, ControlBytesInValuesAreShownAndSavedByteForByte) {
  std::vector<std::string> lines = kLines;
  lines[0] = "555\a12\t34\x0b";
  lines[1] = "\x0c\x1c\x1d\x1e\x1f\x1b";
  lines[9] = "C:\\IN\nQ";
  Session s(cat({times(11, down), {esc}}));
  s.writeConfig(configBytes(lines));
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  EXPECT_EQ(s.readConfig(), configBytes(lines));
  EXPECT_EQ(s.keyboard.bells(), 0);
  const Screen& start = s.keyboard.sights.at(0).screen;
  EXPECT_EQ(cellsOf(start, 3, 55, 80), lines[0] + std::string(26 - lines[0].size(), ' '));
  EXPECT_EQ(cellsOf(start, 5, 55, 80), lines[1] + std::string(26 - lines[1].size(), ' '));
  EXPECT_EQ(cellsOf(start, 21, 55, 80), lines[9] + std::string(26 - lines[9].size(), ' '));
  EXPECT_EQ(cellsOf(start, 1, 24, 54), "VORN Tessaline Set Up Procedure");  // nothing cleared
}

TEST(Program, EscRightAwayWritesTheFileBackByteForByte) {
  Session s({esc});
  s.writeConfig(configBytes(kLines));
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  EXPECT_EQ(s.readConfig(), configBytes(kLines));
}

TEST(Program, UnconfirmedTextIsNotSaved) {
  struct Case {
    const char* name;
    std::vector<KeyString> keys;
  } cases[] = {
      {"TypedThenEsc", cat({{down}, typed("X"), {esc}})},
      {"TypedThenUpThenEsc", cat({{down}, typed("X"), {up, esc}})},
      {"RejectedThenEsc", cat({times(3, down), typed("7"), {enter, esc}})},
      {"DeletedThenEsc", {del, esc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(c.keys);
    s.writeConfig(configBytes(kLines));
    s.run();
    ASSERT_EQ(s.end, RunEnd::Saved);
    EXPECT_EQ(s.readConfig(), configBytes(kLines));
  }
}

TEST(Program, AnEditingSessionSavesWhatWasConfirmed) {
  // Field 1 fixed with Backspace, field 2 blanked, field 4 refused once, field 5 with a blank,
  // field 6 typed in lower case, field 7 typed and then left with Up.
  const std::vector<KeyString> field1 = cat(
      {{end}, typed("0"), {backspace, home}, times(7, right), {backspace}, typed("9"), {enter}});
  const std::vector<KeyString> field4 = cat({typed("3"), {enter}, typed("2"), {enter}});
  Session s(cat({field1,
                 {del, tab},
                 {down},
                 field4,
                 typed(" 300"),
                 {enter},
                 typed("t"),
                 {down},
                 typed("y"),
                 {shiftTab, esc}}));
  s.writeConfig(configBytes(kLines));
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  std::vector<std::string> want = kLines;
  want[0] = "5551239";
  want[1] = "";
  want[3] = "2";
  want[4] = "300";
  want[5] = "T";
  EXPECT_EQ(s.readConfig(), configBytes(want));
  EXPECT_EQ(s.keyboard.bells(), 1);
}

TEST(Program, AFailedSaveShowsTheErrorScreen) {
  Session s({"x", esc});
  std::filesystem::create_directory(s.dir / "config");  // "config" that cannot be written
  s.run();
  ASSERT_EQ(s.end, RunEnd::SaveFailed);
  const Screen& screen = s.screen();
  const std::string message = "Cannot Access CONFIG File.";
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const bool inMessage = r == 10 && c >= 27 && c < 27 + static_cast<int>(message.size());
      const int code = inMessage ? static_cast<unsigned char>(message[c - 27]) : 32;
      ASSERT_EQ(screen.cell(r, c), (Cell{static_cast<std::uint8_t>(code), 0x70})) << r << "," << c;
    }
  EXPECT_EQ(screen.cursorRow(), 20);
  EXPECT_EQ(screen.cursorShownColumn(), 1);
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_TRUE(std::filesystem::is_directory(s.dir / "config"));
}

TEST(Program, ALongValueIsWrittenBackWholeUnlessItsFieldIsChanged) {
  std::vector<std::string> lines = kLines;
  lines[0] = std::string(40, '1');
  lines[2] = std::string(30, 'c');
  Session s(cat({times(2, down), typed("D"), {enter, esc}}));
  s.writeConfig(configBytes(lines));
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  std::vector<std::string> want = lines;
  want[2] = "D" + std::string(24, 'c');
  EXPECT_EQ(s.readConfig(), configBytes(want));
  // The form showed only what fits: column 80 of row 3 stayed blank, row 4 untouched.
  const Screen& start = s.keyboard.sights.at(0).screen;
  EXPECT_EQ(start.readCell(3, 80), 32);
  EXPECT_EQ(cellsOf(start, 4, 1, 80), std::string(80, ' '));
}

TEST(Program, AnLfOnlyFileShowsItsLineEndsAsGlyphsAndKeepsItsContent) {
  // Read as one line: value 1 holds every line with its LFs.
  const std::string lfOnly = "5551234\n5559876\n\n1\n2400\n";
  Session s({down, esc});
  s.writeConfig(lfOnly);
  s.run();
  ASSERT_EQ(s.end, RunEnd::Saved);
  EXPECT_EQ(s.readConfig(), configBytes({lfOnly}) + testkit::emptyLines(12));
  const Screen& start = s.keyboard.sights.at(0).screen;
  // Its LF bytes show as their glyphs in the band; nothing is drawn beyond it.
  EXPECT_EQ(cellsOf(start, 3, 55, 80), lfOnly + "  ");
  EXPECT_EQ(cellsOf(start, 4, 1, 80), std::string(80, ' '));
}

// A keyboard at which, while the operator is at the form, something else changes the file once.
class MeanwhileBackend final : public ConsoleBackend {
 public:
  MeanwhileBackend(const std::vector<KeyString>& keys, std::function<void()> meanwhile)
      : keys_(keys), meanwhile_(std::move(meanwhile)) {}
  KeyString nextKey(const Screen& screen) override {
    if (meanwhile_) std::exchange(meanwhile_, nullptr)();
    return keys_.nextKey(screen);
  }
  void present(const Screen& screen) override { keys_.present(screen); }
  void bell(const Screen& screen) override { keys_.bell(screen); }

 private:
  RecordingBackend keys_;
  std::function<void()> meanwhile_;
};

// The form holds no lock while the operator types: a script may take it at once.
bool lockIsFree(const std::string& path) {
  const std::string target =
      std::filesystem::exists(path) ? path : std::filesystem::path(path).parent_path().string();
  const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

// A script changes the file while the form is open: the form's save keeps each field the operator
// changed and takes everything else, lines 12 and 13 too, from the file as it is then.
TEST(Program, TheSaveKeepsWhatAScriptChangedWhileTheFormWasOpen) {
  const std::vector<KeyString> editFirst = cat({typed("5550000"), {enter, esc}});
  struct Case {
    const char* name;
    bool exists;
    bool hardLinked;
    std::vector<std::string> meanwhile;  // what the script leaves in the file
    std::vector<KeyString> keys;
    std::vector<std::string> saved;
  };
  const std::vector<std::string> scripted = testkit::sampleWith(8, "SCRIPTED");
  std::vector<std::string> both = scripted;
  both[0] = "5550000";
  std::vector<std::string> hidden = testkit::sampleWith(12, "new 12");
  hidden[12] = "new 13";
  std::vector<std::string> hiddenKept = hidden;
  hiddenKept[0] = "5550000";
  const Case cases[] = {
      {"another field", true, false, scripted, editFirst, both},
      {"another field, saved in place", true, true, scripted, editFirst, both},
      {"the same field: the operator's value", true, false, testkit::sampleWith(1, "5559999"),
       editFirst, testkit::sampleWith(1, "5550000")},
      {"a field stored as it was loaded: the script's value",
       true,
       false,
       testkit::sampleWith(1, "5559999"),
       {enter, esc},
       testkit::sampleWith(1, "5559999")},
      {"lines 12 and 13", true, false, hidden, editFirst, hiddenKept},
      {"a file made while the form was open", false, false, scripted, {esc}, scripted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::ScratchDir dir;
    const std::string config = dir / "config";
    if (c.exists) testkit::writeFile(config, configBytes(testkit::sampleValues()));
    if (c.hardLinked) {
      ASSERT_EQ(::link(config.c_str(), (dir / "other").c_str()), 0);
    }
    bool wasFree = false;
    MeanwhileBackend keyboard(c.keys, [&] {
      wasFree = lockIsFree(config);
      ASSERT_TRUE(saveConfig(testkit::recordOf(c.meanwhile), config));
    });
    TextConsole console(keyboard);
    ASSERT_EQ(runSetup(console, config), RunEnd::Saved);
    EXPECT_TRUE(wasFree) << "the form held the lock while the operator typed";
    EXPECT_EQ(testkit::readFile(config), configBytes(c.saved));
  }
}

}  // namespace
