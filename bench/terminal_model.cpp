/*
 * Wraps one libvterm terminal. Program output enters through feed, which changes the screen and
 * may queue answers; takeReplies drains that queue, and key and character use the same queue to
 * get the bytes of a keypress. snapshot copies cells, cursor and pen into a grid that no longer
 * depends on libvterm.
 */
#include "bench/terminal_model.h"

#include "console/utf8.h"

namespace {

int colourIndex(const VTermColor& colour, bool foreground) {
  // Tested first because libvterm marks a default colour with a flag beside its indexed or RGB
  // type; the later branches would return the underlying colour instead of 7 or 0.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return foreground ? 7 : 0;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return 256 + (colour.rgb.red << 16) + (colour.rgb.green << 8) + colour.rgb.blue;
}

Pen displayed(const VTermColor& fg, const VTermColor& bg, bool bold, bool reverse) {
  Pen pen{colourIndex(fg, true), colourIndex(bg, false), bold};
  if (reverse) std::swap(pen.fg, pen.bg);
  return pen;
}

}  // namespace

std::string Snapshot::rowText(int row) const {
  std::string out;
  for (int col = 0; col < cols; ++col) {
    const uint32_t c = at(row, col).ch;
    if (c != 0) appendUtf8(out, c);
  }
  return out;
}

Snapshot blankSnapshot(int rows, int cols) {
  Snapshot s;
  s.rows = rows;
  s.cols = cols;
  s.cells.assign(static_cast<size_t>(rows * cols), Cell{});
  return s;
}

TerminalModel::TerminalModel(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  callbacks_.settermprop = &TerminalModel::onTermProp;
  // libvterm keeps both pointers, so callbacks_ and this object must stay at the same address
  // until vterm_free.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() {
  // Also frees the screen obtained from vt_, so screen_ needs no release of its own.
  vterm_free(vt_);
}

int TerminalModel::onTermProp(VTermProp prop, VTermValue* value, void* self) {
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    static_cast<TerminalModel*>(self)->cursorVisible_ = value->boolean != 0;
  }
  // Nonzero accepts the property; 0 would make libvterm drop the change.
  return 1;
}

void TerminalModel::feed(const std::string& bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

// Reading removes the bytes from libvterm's queue, so each answer is handed out once.
std::string TerminalModel::takeReplies() {
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = vterm_output_read(vt_, buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

// Answers still queued from feed would come out ahead of the key's bytes, so take them first. The
// bytes follow the modes the program has set: Up is ESC [ A, or ESC O A with application cursor
// keys.
std::string TerminalModel::key(VTermKey k) {
  vterm_keyboard_key(vt_, k, VTERM_MOD_NONE);
  return takeReplies();
}

std::string TerminalModel::character(uint32_t ch) {
  vterm_keyboard_unichar(vt_, ch, VTERM_MOD_NONE);
  return takeReplies();
}

int TerminalModel::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int TerminalModel::cursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

Snapshot TerminalModel::snapshot() const {
  Snapshot s = blankSnapshot(rows_, cols_);
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
      Cell& out = s.cells[static_cast<size_t>(row * cols_ + col)];
      // The right half of a wide character reads as (uint32_t)-1; a never-written cell as 0.
      if (cell.chars[0] == static_cast<uint32_t>(-1)) {
        out.ch = 0;
      } else {
        // A never-written cell becomes a space, since 0 already means the right half of a wide
        // character. Only the base character is kept; combining marks after it are dropped.
        out.ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      }
      out.pen = displayed(cell.fg, cell.bg, cell.attrs.bold, cell.attrs.reverse);
    }
  }
  s.cursorRow = cursorRow();
  s.cursorCol = cursorCol();
  s.cursorVisible = cursorVisible_;
  const VTermState* state = vterm_obtain_state(vt_);
  VTermValue fg, bg, bold, reverse;
  // These come from the terminal state, not from a cell: they are the attributes the next
  // character will be written with.
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  s.pen = displayed(fg.color, bg.color, bold.boolean != 0, reverse.boolean != 0);
  return s;
}
