#pragma once
// Shared by the application's tests: the keys by name, a scripted keyboard that notes what the
// operator sees at every wait.

#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/key_string.h"
#include "console/screen.h"
#include "testkit/scripted_backend.h"

namespace keys {
inline const console::KeyString esc = console::key::character(console::key::kEsc);
inline const console::KeyString enter = console::key::character(console::key::kEnter);
inline const console::KeyString tab = console::key::character(console::key::kTab);
inline const console::KeyString backspace = console::key::character(console::key::kBackspace);
inline const console::KeyString shiftTab = console::key::extended(console::key::scan::kShiftTab);
inline const console::KeyString up = console::key::extended(console::key::scan::kUp);
inline const console::KeyString down = console::key::extended(console::key::scan::kDown);
inline const console::KeyString left = console::key::extended(console::key::scan::kLeft);
inline const console::KeyString right = console::key::extended(console::key::scan::kRight);
inline const console::KeyString home = console::key::extended(console::key::scan::kHome);
inline const console::KeyString end = console::key::extended(console::key::scan::kEnd);
inline const console::KeyString del = console::key::extended(console::key::scan::kDel);
inline const console::KeyString f1 = console::key::extended(console::key::scan::kF1);

// One key per character of `text`.
inline std::vector<console::KeyString> typed(const std::string& text) {
  std::vector<console::KeyString> out;
  for (char c : text) out.push_back(console::KeyString(1, c));
  return out;
}
// n times `k`.
inline std::vector<console::KeyString> times(int n, const console::KeyString& k) {
  return std::vector<console::KeyString>(static_cast<std::size_t>(n), k);
}
// Concatenates key lists: cat(typed("12"), {enter}).
inline std::vector<console::KeyString> cat(
    std::initializer_list<std::vector<console::KeyString>> parts) {
  std::vector<console::KeyString> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace keys

// What the operator sees whenever the program waits for a key.
struct Sight {
  console::Screen screen;
  int bells;  // bells rung so far
  int row() const { return screen.cursorRow(); }
  int column() const { return screen.cursorShownColumn(); }
};

class RecordingBackend final : public console::ConsoleBackend {
 public:
  RecordingBackend() = default;
  explicit RecordingBackend(const std::vector<console::KeyString>& keys) : script_(keys) {}
  void addBatch(std::vector<console::KeyString> batch) { script_.addBatch(std::move(batch)); }
  void hangUpAtEnd() { script_.hangUpAtEnd(); }

  console::KeyString nextKey(const console::Screen& screen) override {
    sights.push_back({screen, script_.bells()});
    return script_.nextKey(screen);
  }
  void present(const console::Screen& screen) override { script_.present(screen); }
  void bell(const console::Screen& screen) override { script_.bell(screen); }

  int bells() const { return script_.bells(); }
  bool ranOut() const { return script_.ranOut(); }

  std::vector<Sight> sights;

 private:
  testkit::ScriptedBackend script_;
};

// The codes of row `row`, columns first..last, as read back.
inline std::string cellsOf(const console::Screen& screen, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(screen.readCell(row, c));
  return out;
}
