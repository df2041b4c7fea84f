#include "setup/lines/line_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "setup/lines/ending_signals.h"

namespace setup {

bool writeIfTaken(int fd, std::string_view text) {
  constexpr int kMomentMs = 200;
  pollfd out{fd, POLLOUT, 0};
  while (!text.empty()) {
    if (::poll(&out, 1, kMomentMs) != 1 || (out.revents & POLLOUT) == 0) return false;
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool LineOutput::write(std::string_view text) {
  while (!failed_ && !text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      if (EndingSignals::caught() != 0) return false;
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

}  // namespace setup
