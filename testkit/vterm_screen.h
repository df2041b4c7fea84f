#pragma once
// A terminal emulator's screen (libvterm) for tests and the benchmark: bytes a program wrote go
// in, and what a terminal would show comes out: each cell's character, colours and attributes,
// the cursor and its visibility; its answers to the program's queries go back through onReply.
// Rows and columns are 1-based, row first, as on the program's own screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct VTerm;

namespace testkit {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// A colour as the program set it: the terminal's default, a palette index (0-255), or RGB.
struct TermColour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = -1;  // for kIndexed
  Rgb rgb;         // what the emulator would paint, for every kind
  bool operator==(const TermColour&) const = default;
};

struct TermCell {
  char32_t ch = U' ';  // an empty cell reads as a blank; the right half of a wide character as 0
  TermColour fg, bg;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool blink = false;
};

// Keys the program names, as an emulator sends them.
enum class NamedKey {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kDel,
  kShiftTab,
  kBackspace,
  kTab,
  kEnter,
  kEsc
};

class VtermScreen {
 public:
  explicit VtermScreen(int rows = 25, int cols = 80);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int cols);
  // Where the emulator's answers to the program's queries go (e.g. back into the pty).
  void onReply(std::function<void(std::string_view)> reply);

  // The bytes this emulator sends for a key, in the keyboard modes the program has set
  // (application cursor keys or not).
  std::string keyBytes(NamedKey key);
  // The bytes this emulator sends for a typed character.
  std::string characterBytes(char32_t ch);

  int rows() const;
  int cols() const;

  // A cell as it looks: reverse video over two colours that are set (and no bold, which
  // terminals brighten either side with) reads as those colours swapped, without the flag.
  TermCell cell(int row, int col) const;
  char32_t ch(int row, int col) const { return cell(row, col).ch; }
  // Columns `col` to `col + width - 1` as UTF-8 text; the whole row by default.
  std::string text(int row, int col = 1,
                   int width = -1) const;  // a wide character's right half: ""

  int cursorRow() const;
  int cursorCol() const;
  // What the next character written would get: colours and attributes (`ch` unused).
  TermCell pen() const;
  bool cursorVisible() const { return cursorVisible_; }
  int bells() const { return bells_; }
  bool usedAltScreen() const { return usedAltScreen_; }

  // Rows as text with the cursor, for a failing test's message.
  std::string dump() const;
  // Every cell with its colours as painted: a line "screen ROWS COLS", a line
  // "cursor ROW COL shown|hidden", then one line per cell, "row col U+XXXX #fg #bg flags"
  // (flags: b bold, r reverse, u underline, - none).
  std::string capture() const;

 private:
  // What the emulator sends back while `act` runs, kept from the reply callback.
  std::string sent(const std::function<void(VTerm*)>& act);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool cursorVisible_ = true;
  bool usedAltScreen_ = false;
  int bells_ = 0;
  friend struct VtermCallbacks;
};

// A code point as UTF-8.
std::string utf8(char32_t c);

// A PC colour pair as the terminal shows a cell: the terminal's palette index mapped back to the
// PC's (ANSI red 1 is PC 4, ANSI yellow 3 is PC 6, ...), bold on a dark colour read as its bright
// form, the terminal's default foreground and background read as the program's normal colours
// (7 on 0); -1 for a colour outside the 16 of the PC palette. Reverse video is left as the flag
// it is.
struct PcColours {
  int fg = 7;
  int bg = 0;
  bool operator==(const PcColours&) const = default;
};
PcColours pcColours(const TermCell& cell);

}  // namespace testkit
