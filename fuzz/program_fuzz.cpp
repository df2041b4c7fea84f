// The whole program on an arbitrary key script: it never crashes or hangs, the cursor stays on
// the screen, the saved file always has thirteen CR LF lines, fields never confirmed are saved
// as loaded and every stored value passes its field's check.
//
// Input: the first byte picks the starting "config"; then one key per byte, NUL taking the next
// byte as its scan code, and 0xFF making the next key arrive with the one before it (typed while
// that one was handled).

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/text_console.h"
#include "fuzz/key_script.h"
#include "fuzz/scratch_dir.h"
#include "setup/config_file.h"
#include "setup/field_loop.h"
#include "setup/field_table.h"
#include "setup/program.h"
#include "testkit/scripted_backend.h"

using console::ConsoleBackend;
using console::KeyString;
using console::Screen;
using console::TextConsole;
using setup::acceptedValue;
using setup::ConfigRecord;
using setup::fieldSpec;
using setup::kFieldCount;
using setup::loadConfig;
using setup::RunEnd;
using setup::runSetup;
using setup::SetupState;
using testkit::ScriptedBackend;
namespace key = console::key;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string fileOf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Starting files; none holds CR, LF, NUL or Ctrl-Z inside a value.
const std::vector<std::string> kFixtures = {
    "",  // no file
    fileOf({"5551234", "5559876", "", "1", "2400", "Y", "N", "TERMINAL0001", "N", "C:\\INQ.DAT",
            "C:\\RSP.DAT", "hidden 12", "hidden 13"}),
    fileOf({std::string(40, '1'), "  7  ", "abc", "12", "300 ", "y", "n", std::string(20, 'T'),
            "YES", "a\tb", std::string(26, 'R'), "", "\t13,\"q\""}),
    fileOf({"555", "", "3"}),  // short file
    "directory",               // "config" is a directory: the save fails
};
const std::size_t kDirectoryFixture = 4;

// The script's keyboard, checking the cursor whenever the screen is shown and noting from the
// cursor's field at each wait which fields had a value stored: a move to the next field is a
// store, as Up goes back and a refused value stays.
class CheckingBackend final : public ConsoleBackend {
 public:
  explicit CheckingBackend(ScriptedBackend& script) : script_(script) {}
  KeyString nextKey(const Screen& screen) override {
    checkCursor(screen);
    const int field = fieldOnRow(screen.cursorRow());
    if (field != 0 && field_ != 0 && field == field_ % kFieldCount + 1)
      stored_[static_cast<std::size_t>(field_ - 1)] = true;
    field_ = field;
    return script_.nextKey(screen);
  }
  void present(const Screen& screen) override {
    checkCursor(screen);
    script_.present(screen);
  }
  void bell(const Screen& screen) override {
    checkCursor(screen);
    script_.bell(screen);
  }

  static void checkCursor(const Screen& screen) {
    check(screen.cursorRow() >= 1 && screen.cursorRow() <= Screen::kRows);
    check(screen.cursorShownColumn() >= 1 && screen.cursorShownColumn() <= Screen::kCols);
    check(screen.cursorColumn() >= 1 && screen.cursorColumn() <= Screen::kCols);
  }

  bool stored(int field) const { return stored_[static_cast<std::size_t>(field - 1)]; }

 private:
  static int fieldOnRow(int row) {
    for (int f = 1; f <= kFieldCount; ++f)
      if (fieldSpec(f).row == row) return f;
    return 0;
  }

  ScriptedBackend& script_;
  int field_ = 0;  // the field the cursor stood in at the last wait, 0 for none
  std::array<bool, kFieldCount> stored_{};
};

std::string readFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t fixture = data[0] % kFixtures.size();
  const std::string dir = scratchDir();
  const std::string config = dir + "/config";
  std::filesystem::remove_all(config);
  if (fixture == kDirectoryFixture) {
    std::filesystem::create_directory(config);
  } else if (!kFixtures[fixture].empty()) {
    std::ofstream(config, std::ios::binary) << kFixtures[fixture];
  }
  ConfigRecord loaded;
  loadConfig(loaded, dir);

  ScriptedBackend script;
  addKeyScript(script, data + 1, size - 1);

  CheckingBackend backend(script);
  TextConsole console(backend);
  SetupState state;
  const RunEnd end = runSetup(console, dir, state);
  CheckingBackend::checkCursor(console.screen());

  if (fixture == kDirectoryFixture) {
    check(end == RunEnd::SaveFailed);
    check(console.screen().readCell(10, 27) == 'C');
    return 0;
  }
  check(end == RunEnd::Saved);
  const std::string saved = readFile(config);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = saved.find("\r\n", start)) != std::string::npos; start = pos + 2)
    lines.push_back(saved.substr(start, pos - start));
  check(start == saved.size() && lines.size() == 13);
  for (const std::string& line : lines)
    check(line.find_first_of(std::string("\r\n\0\x1a", 4)) == std::string::npos);
  check(lines[11] == loaded.hiddenLine12 && lines[12] == loaded.hiddenLine13);
  for (int f = 1; f <= kFieldCount; ++f) {
    const std::string& value = lines[static_cast<std::size_t>(fieldSpec(f).line - 1)];
    if (backend.stored(f)) {
      check(acceptedValue(fieldSpec(f), value) == value);
    } else {
      check(value == loaded.line(fieldSpec(f).line));
    }
  }
  return 0;
}
