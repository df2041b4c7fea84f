#pragma once
// The program's only way to the screen and the keyboard: the screen model plus a backend.

#include <string_view>

#include "console/console_backend.h"
#include "console/keys.h"
#include "console/screen.h"

namespace console {

class TextConsole {
 public:
  explicit TextConsole(ConsoleBackend& backend) : backend_(backend) {}

  void setWindow(int top, int bottom) { screen_.setWindow(top, bottom); }
  void clear() { screen_.clear(); }
  void setColours(int foreground, int background) { screen_.setColours(foreground, background); }
  void placeCursor(int row, int column, bool show = false) {
    screen_.placeCursor(row, column, show);
  }
  // Writes text; a code 7 in it sounds the bell.
  void write(std::string_view text, bool lineEnd = false);
  // Puts every byte into its cell as it stands; the console acts on none of them.
  void put(std::string_view bytes, bool lineEnd = false) { screen_.put(bytes, lineEnd); }
  void advanceToColumn(int column) { screen_.advanceToColumn(column); }
  int readCell(int row, int column) const { return screen_.readCell(row, column); }
  int cursorColumn() const { return screen_.cursorColumn(); }

  // The oldest waiting key, none ever dropped; when none is waiting, shows the screen and blocks
  // (not spinning) until one arrives. Empty when the keyboard is gone for good (the terminal hung
  // up).
  KeyString waitKey() { return backend_.nextKey(screen_); }
  // Whatever was drawn before the bell is shown before it sounds.
  void soundBell() { backend_.bell(screen_); }
  // Shows the screen as it stands; called before the program ends.
  void present() { backend_.present(screen_); }

  const Screen& screen() const { return screen_; }

 private:
  ConsoleBackend& backend_;
  Screen screen_;
};

}  // namespace console
