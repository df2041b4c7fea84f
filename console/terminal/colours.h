#pragma once
// The PC text palette on a terminal: an attribute byte becomes the terminal's drawing attributes.

#include <cstdint>

// How a cell is drawn. Colours are ANSI numbers 0..15, -1 for the terminal's default colour.
struct Pen {
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

// The ANSI colour showing PC palette colour `pc` (0..15): 1 blue is ANSI 4, 6 brown is ANSI 3, ...
// The mapping is its own inverse, so it also turns ANSI numbers into the PC order of setf/setb.
int ansiColour(int pc);

// The pen for attribute byte `attr` (background * 16 + foreground) on a terminal with `colors`
// colours (0: none). With colours every pair is set explicitly, normal colours (7 on 0) too, so
// the screen looks the same whatever the terminal's own default colours are; with fewer than 16
// colours a bright foreground is bold on its dark form (bright white: bold on 7). Without colours a
// lit background is reverse video and a bright foreground is bold, so the editing band (0 on 7)
// stays visible.
Pen penFor(std::uint8_t attr, int colors);

// `pen` as it looks on a blank cell, where only the background (and reverse video) show.
Pen blankPen(Pen pen);
