#pragma once
// The notice shown instead of the form while the window cannot hold it (window.h says which
// lines, the renderer draws them).

#include <array>
#include <string_view>

namespace console {

// A line of the notice, and where it starts in the window (1-based).
struct NoticeLine {
  int row = 0, col = 0;
  std::string_view text;
};

struct WindowNotice {
  std::array<NoticeLine, 2> lines;
  int count = 0;
};

}  // namespace console
