#pragma once
// Answers read one line at a time from standard input, in bounded memory: a line of any length
// is handed over in pieces, and what follows it (type-ahead) waits for the next line.

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

namespace setup {

enum class LineRead {
  kLine,         // a line was read: ended by LF, or the last one, ended by the end of input
  kEnded,        // the input has ended and no line was left
  kInterrupted,  // the wake-up descriptor became readable while waiting
  kFailed,       // reading failed; error() tells why
};

class LineReader {
 public:
  using PieceSink = std::function<void(std::string_view)>;
  using Call = std::function<void()>;

  // Reads from `fd`; a wait for input also ends when `wakeFd` (-1: none) is readable.
  LineReader(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

  // While a wait for input goes on, `call` runs each time `fd` (-1: none) is readable, and the
  // wait goes on, the line read so far kept; `call` must take what made `fd` readable.
  void whileWaiting(int fd, Call call) {
    callFd_ = fd;
    call_ = std::move(call);
  }

  // Reads the next line, handing its bytes to `piece` in order: without its LF and without a CR
  // just before the LF, never splitting a UTF-8 character. Once the input has ended it is not
  // read again, as a terminal would give more after Ctrl-D.
  LineRead next(const PieceSink& piece);

  // The last line read had no LF: the input ended after it.
  bool lastLineUnended() const { return unended_; }
  int error() const { return error_; }

 private:
  // Waits for input and reads what is there; false with the outcome in `out` when nothing came.
  bool fill(LineRead& out);
  // How many bytes at the end of the buffered bytes must wait for more before they are handed
  // over: a CR that may precede an LF, or the start of a character not yet complete.
  std::size_t heldBack() const;

  static constexpr std::size_t kBufferBytes = 4096;
  int fd_;
  int wakeFd_;
  int callFd_ = -1;
  Call call_;
  char buffer_[kBufferBytes];
  std::size_t start_ = 0;  // buffered bytes not yet handed over: [start_, end_)
  std::size_t end_ = 0;
  bool inputEnded_ = false;
  bool unended_ = false;
  int error_ = 0;
};

}  // namespace setup
