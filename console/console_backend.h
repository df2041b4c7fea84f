#pragma once
// What the text console needs from whatever shows the screen and reads the keys: a real
// terminal in production, a scripted keyboard in tests.

#include "console/key_string.h"

class Screen;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // The oldest waiting key, or an empty KeyString at once when none is waiting. Never waits.
  virtual KeyString pollKey() = 0;
  // Shows `screen` and blocks until at least one key is waiting; returns at once if one is.
  // False when no key can ever come again: the terminal is gone.
  virtual bool waitForKey(const Screen& screen) = 0;
  // Shows `screen` as it stands (before the program ends, before a bell).
  virtual void present(const Screen& screen) = 0;
  virtual void bell() = 0;
};
