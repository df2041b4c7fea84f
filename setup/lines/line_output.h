#pragma once
// The line mode's standard output, written straight to its descriptor: a signal that ends the mode
// cuts short a write that waits (on a full pipe, a stopped terminal).

#include <string_view>

namespace setup {

// Writes `text` to `fd` if it takes output within a moment: the last words after a signal, which
// must not keep the process waiting on a reader that has stopped. False when not written whole.
bool writeIfTaken(int fd, std::string_view text);

class LineOutput {
 public:
  explicit LineOutput(int fd) : fd_(fd) {}
  // False once a write has failed, or a caught signal (EndingSignals) has cut it short.
  bool write(std::string_view text);
  bool failed() const { return failed_; }

 private:
  int fd_;
  bool failed_ = false;
};

}  // namespace setup
