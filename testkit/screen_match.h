#pragma once
// Whether a terminal emulator shows the screen model as the renderer must draw it: every cell's
// character and colours, the cursor and its visibility, or the small-window notice while the
// window is too small. Shared by the end-to-end tests and the renderer's fuzz target.

#include <string>

#include "console/screen.h"
#include "console/terminal/caps.h"
#include "testkit/vterm_screen.h"

namespace testkit {

struct ShowRules {
  bool utf8 = true;
  bool colours = true;           // false: a lit background is reverse video, bright is bold
  bool lineDrawing = true;       // the rule shows as a line, not as '-' (without UTF-8)
  bool cursorVisibility = true;  // the terminal can hide the cursor
  bool clipped = false;          // a small window shows what it holds instead of the notice
};

// What the renderer can show on a terminal with `caps`.
ShowRules showRulesFor(const console::TerminalCaps& caps, bool utf8);

// Whether a `rows` x `cols` window shows the screen (otherwise the small-window notice).
bool windowShowsScreen(int rows, int cols, const ShowRules& rules);
// The window row that shows screen row `row` (1..25) in a window of `rows` rows; 0 for none.
// A 24-row window leaves out row 24 and shows row 25 on its bottom row; a 23-row one shows rows
// 1 to 23.
int windowRowOf(int row, int rows);
// The window row the cursor shows on when the model has it on screen row `row`.
int windowCursorRowOf(int row, int rows);

// The first difference between what `vt` shows and what it must show of `screen`, described
// for a failure message; empty when there is none.
std::string firstMismatch(const VtermScreen& vt, const console::Screen& screen,
                          const ShowRules& rules);

}  // namespace testkit
