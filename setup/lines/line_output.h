#pragma once
// The line mode's standard output, written straight to its descriptor: a signal that ends the mode
// cuts short a write that waits (on a full pipe, a terminal that holds its output).

#include <string_view>

#include "setup/lines/waking_signals.h"

namespace setup {

// Writes `text` to `fd` if it takes output within a moment: the last words after a signal, which
// must not keep the process waiting on a reader that has stopped. False when not written whole.
bool writeIfTaken(int fd, std::string_view text);

class LineOutput {
 public:
  // Writes to `fd`; a wait to write also ends when one of `ending` is caught.
  LineOutput(int fd, const WakingSignals& ending) : fd_(fd), ending_(ending) {}
  // False once a write has failed, or when one of the ending signals has been caught: the text
  // is then written in part or not at all.
  bool write(std::string_view text);
  bool failed() const { return failed_; }

 private:
  int fd_;
  const WakingSignals& ending_;
  bool failed_ = false;
};

}  // namespace setup
