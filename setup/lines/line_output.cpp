#include "setup/lines/line_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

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
    // A signal caught before the write begins is seen here; one caught while it waits cuts it
    // short (EINTR, or a part written), and the next round sees it.
    const int wakeFd = ending_.wakeFd();
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
    if (ending_.first() != 0) return false;
    if (ready < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      break;
    }
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      failed_ = true;
    }
  }
  return !failed_;
}

}  // namespace setup
