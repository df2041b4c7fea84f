#pragma once
// The line mode's standard output, written straight to its descriptor: a signal that ends the mode
// cuts short a write that waits (on a full pipe, a terminal that holds its output).

#include <string_view>

namespace setup {

// Writes `text` to `fd` if it takes output within a moment: the last words after a signal, which
// must not keep the process waiting on a reader that has stopped. False when not written whole.
bool writeIfTaken(int fd, std::string_view text);

class LineOutput {
 public:
  // Writes to `fd`; a wait to write also ends when `wakeFd` (-1: none) is readable.
  LineOutput(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
  // False once a write has failed, or when a signal has been caught (EndingSignals): the text
  // is then written in part or not at all.
  bool write(std::string_view text);
  bool failed() const { return failed_; }

 private:
  int fd_;
  int wakeFd_;
  bool failed_ = false;
};

}  // namespace setup
