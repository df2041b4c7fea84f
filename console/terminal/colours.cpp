#include "console/terminal/colours.h"

int ansiColour(int pc) {
  // PC order is blue-green-red in bits 0..2; ANSI is red-green-blue.
  int low = pc & 7;
  int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return (pc & 8) | swapped;
}

Pen penFor(std::uint8_t attr, int colors) {
  int fg = attr & 15;
  int bg = (attr >> 4) & 15;
  Pen pen;
  if (colors < 8) {
    pen.bold = fg >= 8;
    pen.reverse = bg != 0;
    return pen;
  }
  bool sixteen = colors >= 16;
  if (fg >= 8 && !sixteen) {
    pen.bold = true;
    fg -= 8;
  }
  if (!sixteen) bg &= 7;
  pen.fg = static_cast<std::int8_t>(ansiColour(fg));
  pen.bg = static_cast<std::int8_t>(ansiColour(bg));
  return pen;
}

Pen blankPen(Pen pen) {
  if (pen.reverse) {
    // In reverse video a blank shows the foreground (which bold may brighten).
    pen.bg = -1;
  } else {
    pen.fg = -1;
    pen.bold = false;
  }
  return pen;
}
