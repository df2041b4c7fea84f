#include "setup/lines/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "charset/utf8.h"

namespace setup {

LineRead LineReader::next(const PieceSink& piece) {
  unended_ = false;
  bool begun = false;  // some byte of this line has been seen
  for (;;) {
    const char* at = buffer_ + start_;
    const std::size_t waiting = end_ - start_;
    if (const void* lf = std::memchr(at, '\n', waiting)) {
      std::size_t length = static_cast<const char*>(lf) - at;
      start_ += length + 1;
      if (length > 0 && at[length - 1] == '\r') --length;
      if (length > 0) piece({at, length});
      return LineRead::kLine;
    }
    if (inputEnded_) {
      start_ = end_ = 0;
      if (waiting > 0) piece({at, waiting});
      if (!begun && waiting == 0) return LineRead::kEnded;
      unended_ = true;
      return LineRead::kLine;
    }
    begun = begun || waiting > 0;
    const std::size_t ready = waiting - heldBack();
    if (ready > 0) piece({at, ready});
    // What is held back moves to the front, so a read always has room.
    std::memmove(buffer_, at + ready, waiting - ready);
    start_ = 0;
    end_ = waiting - ready;
    LineRead outcome;
    if (!fill(outcome)) return outcome;
  }
}

std::size_t LineReader::heldBack() const {
  const std::size_t waiting = end_ - start_;
  if (waiting == 0) return 0;
  const char* at = buffer_ + start_;
  if (at[waiting - 1] == '\r') return 1;
  // A character is at most 4 bytes: an unfinished one starts within the last 3.
  for (std::size_t back = 1; back <= 3 && back <= waiting; ++back) {
    const auto b = static_cast<unsigned char>(at[waiting - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its start lies further back
    if (b < 0xC0) return 0;
    const charset::Utf8Char u = charset::decodeUtf8({at + waiting - back, back});
    return u.status == charset::Utf8Status::kIncomplete ? back : 0;
  }
  return 0;
}

bool LineReader::fill(LineRead& out) {
  for (;;) {
    // A descriptor of -1 is passed over by poll.
    pollfd fds[3] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {callFd_, POLLIN, 0}};
    const int n = ::poll(fds, 3, -1);
    if (n < 0) {
      if (errno == EINTR) continue;  // a signal's wake-up byte shows in the next poll
      error_ = errno;
      out = LineRead::kFailed;
      return false;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      out = LineRead::kInterrupted;
      return false;
    }
    // Before the input that came with it: what it writes then stands before the next line.
    if ((fds[2].revents & POLLIN) != 0 && call_) call_();
    if (fds[0].revents == 0) continue;
    const ssize_t got = ::read(fd_, buffer_ + end_, kBufferBytes - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      inputEnded_ = true;
      return true;
    }
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    error_ = errno;
    out = LineRead::kFailed;
    return false;
  }
}

}  // namespace setup
