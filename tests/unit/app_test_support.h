#pragma once
// Shared by the application's tests: the keys by name, a scripted keyboard that notes what the
// operator sees at every wait, and a scratch directory for "config".

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/key_string.h"
#include "console/screen.h"
#include "console/scripted_backend.h"

namespace keys {
inline const KeyString esc = key::character(key::kEsc);
inline const KeyString enter = key::character(key::kEnter);
inline const KeyString tab = key::character(key::kTab);
inline const KeyString backspace = key::character(key::kBackspace);
inline const KeyString shiftTab = key::extended(key::scan::kShiftTab);
inline const KeyString up = key::extended(key::scan::kUp);
inline const KeyString down = key::extended(key::scan::kDown);
inline const KeyString left = key::extended(key::scan::kLeft);
inline const KeyString right = key::extended(key::scan::kRight);
inline const KeyString home = key::extended(key::scan::kHome);
inline const KeyString end = key::extended(key::scan::kEnd);
inline const KeyString del = key::extended(key::scan::kDel);
inline const KeyString f1 = key::extended(key::scan::kF1);

// One key per character of `text`.
inline std::vector<KeyString> typed(const std::string& text) {
  std::vector<KeyString> out;
  for (char c : text) out.push_back(KeyString(1, c));
  return out;
}
// n times `k`.
inline std::vector<KeyString> times(int n, const KeyString& k) {
  return std::vector<KeyString>(static_cast<std::size_t>(n), k);
}
// Concatenates key lists: cat(typed("12"), {enter}).
inline std::vector<KeyString> cat(std::initializer_list<std::vector<KeyString>> parts) {
  std::vector<KeyString> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace keys

// What the operator sees whenever the program waits for a key.
struct Sight {
  Screen screen;
  int bells;  // bells rung so far
  int row() const { return screen.cursorRow(); }
  int column() const { return screen.cursorShownColumn(); }
};

class RecordingBackend final : public ConsoleBackend {
 public:
  RecordingBackend() = default;
  explicit RecordingBackend(const std::vector<KeyString>& keys) : script_(keys) {}
  void addBatch(std::vector<KeyString> batch) { script_.addBatch(std::move(batch)); }
  void hangUpAtEnd() { script_.hangUpAtEnd(); }

  KeyString nextKey(const Screen& screen) override {
    sights.push_back({screen, script_.bells()});
    return script_.nextKey(screen);
  }
  void dropWaitingKeys() override { script_.dropWaitingKeys(); }
  void present(const Screen& screen) override { script_.present(screen); }
  void bell(const Screen& screen) override { script_.bell(screen); }

  int bells() const { return script_.bells(); }
  bool ranOut() const { return script_.ranOut(); }

  std::vector<Sight> sights;

 private:
  ScriptedBackend script_;
};

// The codes of row `row`, columns first..last, as read back.
inline std::string cellsOf(const Screen& screen, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(screen.readCell(row, c));
  return out;
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("setup-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string dir() const { return path_.string(); }
  std::filesystem::path config() const { return path_ / "config"; }
  void writeConfig(const std::string& bytes) const {
    std::ofstream(config(), std::ios::binary) << bytes;
  }
  std::string readConfig() const {
    std::ifstream in(config(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};
