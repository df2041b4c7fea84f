/*
 * Text goes into the screen model first, then its bells sound.
 */
#include "console/text_console.h"

void TextConsole::write(std::string_view text, bool lineEnd) {
  screen_.write(text, lineEnd);
  for (int n = screen_.takeBells(); n > 0; --n) soundBell();
}
