// The renderer against a terminal emulator: random operations on the screen model (writes of any
// code, line ends, scrolls, clears, colours, cursor moves, text windows) and resizes of the
// terminal's window, each frame rendered and fed to the emulator, which must then show the model
// cell for cell with the cursor, or the small-window notice; for every terminal type the program
// knows and for an unknown one, with UTF-8 and without, in colour and with colours refused
// (NO_COLOR), and with small windows clipped as at the program's end.
//
// Input: the first byte picks the terminal (low three bits), UTF-8 (bit 3), no colours (bit 4)
// and clipping (bit 5). Then operations, each an operation byte and its arguments (see the switch
// below).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>

#include "console/screen.h"
#include "console/terminal/backend.h"
#include "console/terminal/caps.h"
#include "console/terminal/render.h"
#include "console/terminal/window.h"
#include "testkit/screen_match.h"
#include "testkit/vterm_screen.h"

using namespace console;
using namespace testkit;

namespace {

constexpr const char* kTerms[8] = {"xterm-256color", "xterm",           "screen-256color",
                                   "screen",         "tmux-256color",   "linux",
                                   "vt100",          "no-such-terminal"};

// Window sizes, the screen's own first: 24 rows leave out the bottom rule, 23 the footer too,
// smaller ones show the notice in each of its layouts, larger ones blank margins.
struct Size {
  int rows, cols;
};
constexpr Size kSizes[] = {{25, 80}, {24, 80}, {24, 100}, {25, 79}, {23, 80}, {26, 81}, {30, 100},
                           {20, 60}, {1, 1},   {1, 51},   {1, 40},  {6, 20},  {3, 10},  {40, 132},
                           {24, 81}, {24, 20}, {2, 80},   {25, 10}, {22, 80}, {23, 100}};

const TerminalCaps& capsFor(const char* term) {
  static std::map<std::string, TerminalCaps> cache;
  auto it = cache.find(term);
  if (it == cache.end()) {
    TerminalCaps caps;
    std::string why;
    if (!loadTerminalCaps(term, caps, why)) {
      std::fprintf(stderr, "%s: %s\n", term, why.c_str());
      std::abort();
    }
    it = cache.emplace(term, std::move(caps)).first;
  }
  return it->second;
}

// The input's bytes in turn, zero once they run out.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

struct Rig {
  TerminalRenderer renderer;
  TerminalWindow window;
  VtermScreen vt;
  ShowRules rules;
  const char* term;
  std::string frame;
  int frames = 0;

  Rig(const char* term, const TerminalCaps& caps, bool utf8, bool clipped)
      : renderer(caps, utf8),
        vt(Screen::kRows, Screen::kCols),
        rules(showRulesFor(caps, utf8)),
        term(term) {
    rules.clipped = clipped;
  }

  void show(const Screen& s) {
    frame.clear();
    window.setSize(vt.rows(), vt.cols());
    // As the backend does once an Esc waits in a window too small.
    if (rules.clipped) window.letEscThrough(std::deque<KeyString>{key::character(key::kEsc)});
    renderIn(window, renderer, s, frame);
    vt.feed(frame);
    ++frames;
    const std::string mismatch = firstMismatch(vt, s, rules);
    if (!mismatch.empty() || vt.bells() != 0 || vt.usedAltScreen()) {
      std::fprintf(stderr, "frame %d on %s (%dx%d): %s%s%s\n%s", frames, term, vt.cols(), vt.rows(),
                   mismatch.c_str(), vt.bells() != 0 ? " a bell rang" : "",
                   vt.usedAltScreen() ? " the alternate screen was used" : "", vt.dump().c_str());
      std::abort();
    }
  }
};

std::string text(Bytes& in) {
  const int n = in.next() % 16 + 1;
  std::string t;
  for (int i = 0; i < n; ++i) t += static_cast<char>(in.next());
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Bytes in{data, size};
  const std::uint8_t setup = in.next();
  const bool utf8 = (setup & 8) != 0;
  const char* term = kTerms[setup & 7];
  TerminalCaps caps = capsFor(term);
  // What the terminal backend does when NO_COLOR asks for no colours.
  if ((setup & 16) != 0) caps.colors = 0;
  Rig rig(term, caps, utf8, (setup & 32) != 0);

  Screen s;
  s.setWindow(1, Screen::kRows);
  s.clear();
  rig.show(s);
  while (in.more()) {
    const std::uint8_t op = in.next();
    switch (op % 10) {
      case 0:
        s.write(text(in));
        break;
      case 1:
        s.write(text(in), true);
        break;
      case 2: {
        const std::uint8_t colours = in.next();
        s.setColours(colours & 15, (colours >> 4) & 7);
        break;
      }
      case 3:
        s.clear();
        break;
      case 4: {
        const int row = in.next() % Screen::kRows + 1;
        const int col = in.next() % Screen::kCols + 1;
        s.placeCursor(row, col, (op & 0x80) != 0);
        break;
      }
      case 5: {
        const int top = in.next() % Screen::kRows + 1;
        s.setWindow(top, in.next() % Screen::kRows + 1);
        break;
      }
      case 6:
        s.advanceToColumn(in.next() % Screen::kCols + 1);
        break;
      case 7:
        rig.show(s);
        break;
      case 8: {
        // What the terminal backend does on a resize: what is shown is no longer known.
        const Size& z = kSizes[in.next() % std::size(kSizes)];
        rig.vt.resize(z.rows, z.cols);
        rig.renderer.invalidate();
        rig.show(s);
        break;
      }
      case 9: {
        // A run of one code: long lines, wraps and scrolls.
        const std::uint8_t code = in.next();
        s.write(std::string(in.next(), static_cast<char>(code)));
        break;
      }
    }
  }
  rig.show(s);
  return 0;
}
