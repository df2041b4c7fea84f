#pragma once
// What the text console needs from whatever shows the screen and reads the keys: a real
// terminal in production, a scripted keyboard in tests.

#include "console/keys.h"

namespace console {

class Screen;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // The oldest waiting key: every key that arrives is taken, in the order it came. When none is
  // waiting, shows `screen` first and blocks until one comes. Empty once no key can ever come
  // again: the terminal is gone.
  virtual KeyString nextKey(const Screen& screen) = 0;
  // Shows `screen` as it stands (before the program ends).
  virtual void present(const Screen& screen) = 0;
  // Shows `screen` as it stands, so that whatever was drawn before the bell is seen with it,
  // then sounds the bell.
  virtual void bell(const Screen& screen) = 0;
};

}  // namespace console
