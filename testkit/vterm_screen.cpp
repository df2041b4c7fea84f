#include "testkit/vterm_screen.h"

#include <vterm.h>

#include <cstdio>
#include <utility>

#include "charset/utf8.h"

namespace testkit {

// Keeps libvterm's own types out of the header. The screen belongs to vt and is freed with it.
struct VtermScreen::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::function<void(std::string_view)> reply;
  int rows = 0, cols = 0;  // kept here: the size is asked for on every cell
};

// The functions libvterm calls, as static members of a friend so that they can reach private
// state. `user` is the VtermScreen given at registration.
struct VtermCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean != 0;
    // Set but not cleared, so a program that has left the alternate screen again is still found
    // out.
    if (prop == VTERM_PROP_ALTSCREEN && val->boolean) self->usedAltScreen_ = true;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<VtermScreen*>(user)->bells_;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    auto* self = static_cast<VtermScreen*>(user);
    if (self->impl_->reply) self->impl_->reply(std::string_view(s, len));
  }
};

namespace {

// The entries go by position, in the order of libvterm's struct. Damage and movement need no
// handler, as cells are read on demand.
const VTermScreenCallbacks kCallbacks = {
    nullptr,                       // damage
    nullptr,                       // moverect
    nullptr,                       // movecursor
    &VtermCallbacks::settermprop,  // settermprop
    &VtermCallbacks::bell,         // bell
    nullptr,                       // resize
    nullptr,                       // sb_pushline
    nullptr,                       // sb_popline
};

// The kind and index are taken first, because the conversion overwrites the colour with plain RGB.
// It works on a copy, so the caller's colour is kept.
TermColour convert(const VTermScreen* screen, VTermColor c) {
  TermColour out;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    out.kind = TermColour::Kind::kDefault;
  } else if (VTERM_COLOR_IS_INDEXED(&c)) {
    out.kind = TermColour::Kind::kIndexed;
    out.index = c.indexed.idx;
  } else {
    out.kind = TermColour::Kind::kRgb;
  }
  vterm_screen_convert_color_to_rgb(screen, &c);
  out.rgb = {c.rgb.red, c.rgb.green, c.rgb.blue};
  return out;
}

}  // namespace

std::string utf8(char32_t c) {
  std::string s;
  charset::appendUtf8(s, c);
  return s;
}

VtermScreen::VtermScreen(int rows, int cols) : impl_(std::make_unique<Impl>()) {
  impl_->vt = vterm_new(rows, cols);
  vterm_get_size(impl_->vt, &impl_->rows, &impl_->cols);
  vterm_set_utf8(impl_->vt, 1);
  vterm_output_set_callback(impl_->vt, &VtermCallbacks::output, this);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  // With an alternate screen available its use can be seen (the program must not use it).
  vterm_screen_enable_altscreen(impl_->screen, 1);
  vterm_screen_set_callbacks(impl_->screen, &kCallbacks, this);
  // The hard reset gives the terminal a defined state before the first byte. It comes after the
  // callbacks are set, so the properties it reports reach this object.
  vterm_screen_reset(impl_->screen, 1);
}

VtermScreen::~VtermScreen() {
  vterm_free(impl_->vt);
}

void VtermScreen::feed(std::string_view bytes) {
  // libvterm keeps its parser state between writes, so an escape sequence or a UTF-8 character may
  // be split over two chunks.
  if (!bytes.empty()) vterm_input_write(impl_->vt, bytes.data(), bytes.size());
}

void VtermScreen::resize(int rows, int cols) {
  vterm_set_size(impl_->vt, rows, cols);
  // The kept size must follow, or cell() would check its bounds against the old one.
  vterm_get_size(impl_->vt, &impl_->rows, &impl_->cols);
}

void VtermScreen::onReply(std::function<void(std::string_view)> reply) {
  impl_->reply = std::move(reply);
}

std::string VtermScreen::sent(const std::function<void(VTerm*)>& act) {
  std::string bytes;
  // The normal reply is set aside while `act` runs, so the bytes are returned here and do not
  // reach the program as input; it is put back afterwards.
  auto saved = std::move(impl_->reply);
  impl_->reply = [&](std::string_view b) { bytes.append(b); };
  act(impl_->vt);
  impl_->reply = std::move(saved);
  return bytes;
}

std::string VtermScreen::characterBytes(char32_t ch) {
  return sent([ch](VTerm* vt) { vterm_keyboard_unichar(vt, ch, VTERM_MOD_NONE); });
}

std::string VtermScreen::keyBytes(NamedKey key) {
  VTermKey k = VTERM_KEY_NONE;
  VTermModifier mod = VTERM_MOD_NONE;
  switch (key) {
    case NamedKey::kUp:
      k = VTERM_KEY_UP;
      break;
    case NamedKey::kDown:
      k = VTERM_KEY_DOWN;
      break;
    case NamedKey::kLeft:
      k = VTERM_KEY_LEFT;
      break;
    case NamedKey::kRight:
      k = VTERM_KEY_RIGHT;
      break;
    case NamedKey::kHome:
      k = VTERM_KEY_HOME;
      break;
    case NamedKey::kEnd:
      k = VTERM_KEY_END;
      break;
    case NamedKey::kDel:
      k = VTERM_KEY_DEL;
      break;
    // libvterm has no separate key for this: Tab with Shift makes it send ESC [ Z.
    case NamedKey::kShiftTab:
      k = VTERM_KEY_TAB;
      mod = VTERM_MOD_SHIFT;
      break;
    case NamedKey::kBackspace:
      k = VTERM_KEY_BACKSPACE;
      break;
    case NamedKey::kTab:
      k = VTERM_KEY_TAB;
      break;
    case NamedKey::kEnter:
      k = VTERM_KEY_ENTER;
      break;
    case NamedKey::kEsc:
      k = VTERM_KEY_ESCAPE;
      break;
  }
  return sent([k, mod](VTerm* vt) { vterm_keyboard_key(vt, k, mod); });
}

int VtermScreen::rows() const {
  return impl_->rows;
}

int VtermScreen::cols() const {
  return impl_->cols;
}

TermCell VtermScreen::cell(int row, int col) const {
  TermCell out;
  VTermScreenCell c{};
  VTermPos pos{row - 1, col - 1};
  // A position outside the screen gives a default blank cell, not an error, so text() may run past
  // the right edge.
  if (row < 1 || col < 1 || row > rows() || col > cols() ||
      !vterm_screen_get_cell(impl_->screen, pos, &c)) {
    return out;
  }
  if (c.chars[0] == static_cast<uint32_t>(-1)) {
    out.ch = 0;  // the right half of a wide character
  } else {
    // Just the first code point is taken; combining characters in the same cell are left out.
    out.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  }
  out.fg = convert(impl_->screen, c.fg);
  out.bg = convert(impl_->screen, c.bg);
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  out.underline = c.attrs.underline != 0;
  out.blink = c.attrs.blink;
  // Makes two ways of painting the same look compare equal: colour 7 on 4 in reverse becomes 4 on
  // 7 without the flag. With a default colour on either side the flag stays.
  if (out.reverse && !out.bold && out.fg.kind != TermColour::Kind::kDefault &&
      out.bg.kind != TermColour::Kind::kDefault) {
    std::swap(out.fg, out.bg);
    out.reverse = false;
  }
  return out;
}

std::string VtermScreen::text(int row, int col, int width) const {
  // From column 55 of 80 this gives 26, that is columns 55 to 80. Trailing blanks are kept, so a
  // comparison with a whole row must include them.
  if (width < 0) width = cols() - col + 1;
  std::string s;
  for (int c = col; c < col + width; ++c) {
    if (const char32_t code = ch(row, c)) s += utf8(code);
  }
  return s;
}

int VtermScreen::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return pos.row + 1;
}

TermCell VtermScreen::pen() const {
  const VTermState* state = vterm_obtain_state(impl_->vt);
  // VTermValue is a union: each value must be read through the member that fits its attribute, a
  // number for underline and a boolean for bold, reverse and blink. Reverse stays a flag here;
  // cell()'s swap is not applied.
  VTermValue fg, bg, bold, reverse, underline, blink;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &underline);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  TermCell out;
  out.fg = convert(impl_->screen, fg.color);
  out.bg = convert(impl_->screen, bg.color);
  out.bold = bold.boolean != 0;
  out.reverse = reverse.boolean != 0;
  out.underline = underline.number != 0;
  out.blink = blink.boolean != 0;
  return out;
}

int VtermScreen::cursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return pos.col + 1;
}

std::string VtermScreen::dump() const {
  std::string s = "screen " + std::to_string(rows()) + "x" + std::to_string(cols()) +
                  ", cursor at row " + std::to_string(cursorRow()) + " col " +
                  std::to_string(cursorCol()) + (cursorVisible_ ? " (shown)" : " (hidden)") +
                  ", bells " + std::to_string(bells_) + "\n";
  for (int r = 1; r <= rows(); ++r) {
    char label[16];
    snprintf(label, sizeof label, "%2d|", r);
    // The closing bar shows where the row ends, so trailing blanks can be seen.
    s += label + text(r) + "|\n";
  }
  return s;
}

std::string VtermScreen::capture() const {
  std::string s = "screen " + std::to_string(rows()) + " " + std::to_string(cols()) + "\n" +
                  "cursor " + std::to_string(cursorRow()) + " " + std::to_string(cursorCol()) +
                  (cursorVisible_ ? " shown\n" : " hidden\n");
  for (int r = 1; r <= rows(); ++r) {
    for (int c = 1; c <= cols(); ++c) {
      TermCell t = cell(r, c);
      // Room for three letters and the terminating zero that the initializer provides: bold and
      // underlined gives "bu". Blink is not recorded.
      char flags[4] = {};
      int n = 0;
      if (t.bold) flags[n++] = 'b';
      if (t.reverse) flags[n++] = 'r';
      if (t.underline) flags[n++] = 'u';
      if (n == 0) flags[n++] = '-';
      char line[96];
      snprintf(line, sizeof line, "%d %d U+%04X #%02x%02x%02x #%02x%02x%02x %s\n", r, c,
               static_cast<unsigned>(t.ch), t.fg.rgb.r, t.fg.rgb.g, t.fg.rgb.b, t.bg.rgb.r,
               t.bg.rgb.g, t.bg.rgb.b, flags);
      s += line;
    }
  }
  return s;
}

PcColours pcColours(const TermCell& cell) {
  // The two palettes swap the bits for red and blue, so 1 becomes 4 and 6 becomes 3, while 0, 2, 5
  // and 7 stay.
  static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  auto map = [](const TermColour& c, int normal, bool bright) {
    // Decided before bold is looked at, so bold text in the default colour stays 7 and does not
    // become 15.
    if (c.kind == TermColour::Kind::kDefault) return normal;
    if (c.kind != TermColour::Kind::kIndexed || c.index >= 16) return -1;
    // Already bright, so bold adds nothing: index 12 gives 1 + 8 = 9. A bold index 1 reaches the
    // next line and gives 4 + 8 = 12.
    if (c.index >= 8) return kAnsiToPc[c.index - 8] + 8;
    return kAnsiToPc[c.index] + (bright ? 8 : 0);
  };
  // Bold brightens the foreground alone; the background is always mapped without it.
  return {map(cell.fg, 7, cell.bold), map(cell.bg, 0, false)};
}

}  // namespace testkit
