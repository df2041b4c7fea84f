#pragma once
// Shared by the application's tests: the keys by name (the test kit's), a scripted keyboard that
// notes what the operator sees at every wait.

#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/keys.h"
#include "console/screen.h"
#include "testkit/named_keys.h"
#include "testkit/scripted_backend.h"

namespace keys = testkit::keys;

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
