#pragma once
// The terminal's window and what shows in it: the form where the window holds it, otherwise a
// notice saying what is needed and how to leave. While the notice shows, keys are refused, as
// the operator cannot see what they would change.

#include <deque>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"
#include "console/terminal/window_layout.h"
#include "console/terminal/window_notice.h"

namespace console {

class TerminalWindow {
 public:
  // Shown instead of the form while the window cannot hold it. The first line that fits the
  // window is used; narrow windows split the text at its sentence.
  static constexpr std::string_view kSmallWindowNotice =
      "Window too small: 80x23 needed. Esc saves and ends.";

  // Whether a `rows` x `cols` window holds the form: 80 columns and 23 rows at least. With 24
  // rows the bottom rule (screen row 24) is left out and the footer shows on the bottom row; with
  // 23 (24 less a multiplexer's status line) rows 1 to 23, every field, show without either.
  static bool fits(int rows, int cols) {
    return rows >= Screen::kRows - 2 && cols >= Screen::kCols;
  }

  void setSize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
  }
  // Where the form shows in the window: with 24 rows the bottom rule is the row left out.
  WindowLayout layout() const {
    return {rows_, cols_, rows_ == Screen::kRows - 1 ? Screen::kRows - 1 : 0};
  }

  // Whether the form shows, whole or as far as the window holds it, rather than the notice.
  bool showsForm() const { return rows_ >= 1 && cols_ >= 1 && (fits(rows_, cols_) || clipped_); }
  // The notice's lines, centred: whole, then split at its sentences, then shortened; a tiny
  // window gets what fits.
  WindowNotice notice() const;

  // While the window cannot hold the form, takes every key but Esc out of `keys`; true when one was
  // taken (the caller rings the bell, with the notice). The program's state stays as it was until
  // the form is back.
  bool refuseHiddenKeys(std::deque<KeyString>& keys) const;
  // Esc, which the notice offers, still saves and ends: once one waits in `keys`, the window
  // shows as much of the form as it holds, so that the end screen stays.
  void letEscThrough(const std::deque<KeyString>& keys) {
    if (!keys.empty() && !fits(rows_, cols_)) clipped_ = true;
  }
  // The keys let through are all taken and the program waits for more: an Esc that did not end
  // the run brings the notice back.
  void awaitKeys() { clipped_ = false; }

 private:
  int rows_ = Screen::kRows, cols_ = Screen::kCols;
  bool clipped_ = false;
};

}  // namespace console
