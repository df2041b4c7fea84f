#include "console/text_console.h"

void TextConsole::write(std::string_view text, bool lineEnd) {
  screen_.write(text, lineEnd);
  for (int n = screen_.takeBells(); n > 0; --n) soundBell();
}

KeyString TextConsole::waitKey() {
  for (;;) {
    KeyString k = backend_.pollKey();
    if (!k.empty()) return k;
    if (!backend_.waitForKey(screen_)) return {};
  }
}

void TextConsole::flushKeyboard() {
  while (!backend_.pollKey().empty()) {
  }
}

void TextConsole::soundBell() {
  // Whatever was drawn before the bell is shown before it sounds.
  backend_.present(screen_);
  backend_.bell();
}
