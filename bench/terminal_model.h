#pragma once
// The terminal the measured program talks to, as a grid of displayed cells: libvterm reads the
// program's output, answers its queries, and turns named keys into the bytes a terminal in the
// current modes would send.

#include <vterm.h>

#include <cstdint>
#include <string>
#include <vector>

// Displayed colours of a cell or of the pen: reverse video already applied; the terminal's
// default colours count as light grey (7) on black (0). Indexed colours keep their index, direct
// colours are 256 + 0xRRGGBB.
struct Pen {
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool operator==(const Pen&) const = default;
};

struct Cell {
  uint32_t ch = ' ';  // 0 for the right half of a double-width character
  Pen pen;
};

struct Snapshot {
  int rows = 0;
  int cols = 0;
  std::vector<Cell> cells;  // row-major
  int cursorRow = 0;        // 0-based
  int cursorCol = 0;
  bool cursorVisible = true;
  Pen pen;  // what the next written character would get

  const Cell& at(int row, int col) const { return cells[static_cast<size_t>(row * cols + col)]; }
  std::string rowText(int row) const;  // UTF-8, trailing blanks kept
};

// A blank screen in the default colours with the cursor home, as before the program starts.
Snapshot blankSnapshot(int rows, int cols);

class TerminalModel {
 public:
  TerminalModel(int rows, int cols);
  ~TerminalModel();
  TerminalModel(const TerminalModel&) = delete;
  TerminalModel& operator=(const TerminalModel&) = delete;

  void feed(const std::string& bytes);
  // Bytes the terminal wants to send back (answers to queries); empty almost always.
  std::string takeReplies();
  std::string key(VTermKey key);
  std::string character(uint32_t ch);

  Snapshot snapshot() const;
  int cursorRow() const;
  int cursorCol() const;
  bool cursorVisible() const { return cursorVisible_; }

 private:
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  int rows_;
  int cols_;
  bool cursorVisible_ = true;
};
