#pragma once
// A keyboard that plays a script and a screen that stays in memory, so the whole program runs
// inside a test. Keys arrive only when the program waits for one, one batch per wait; a batch of
// several keys models keys typed while the previous one was being handled, which then wait their
// turn. When the script runs out, the next wait delivers Esc, so every run ends (or, after
// hangUpAtEnd(), reports that the keyboard is gone, as a terminal that hung up would).

#include <deque>
#include <vector>

#include "console/console_backend.h"
#include "console/keys.h"

namespace testkit {

class ScriptedBackend final : public console::ConsoleBackend {
 public:
  ScriptedBackend() = default;
  // Each key arrives on its own wait.
  explicit ScriptedBackend(const std::vector<console::KeyString>& keys);

  // Appends keys that all arrive together on one wait.
  void addBatch(std::vector<console::KeyString> keys);
  void addKey(console::KeyString k) { addBatch({std::move(k)}); }
  void hangUpAtEnd() { hangUpAtEnd_ = true; }

  console::KeyString nextKey(const console::Screen& screen) override;
  void present(const console::Screen&) override {}
  void bell(const console::Screen&) override { ++bells_; }

  // Keys of the batch last delivered are still waiting to be taken.
  bool keysWaiting() const { return !waiting_.empty(); }
  int bells() const { return bells_; }
  bool ranOut() const { return ranOut_; }

 private:
  std::deque<std::vector<console::KeyString>> script_;
  std::deque<console::KeyString> waiting_;
  int bells_ = 0;
  bool ranOut_ = false;
  bool hangUpAtEnd_ = false;
};

}  // namespace testkit
