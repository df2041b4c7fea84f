/*
 * Repeats write() until every byte is out, since one call may take only part of them.
 */
#include "console/terminal/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

bool writeAll(int fd, std::string_view bytes, bool wait) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && wait) {
      pollfd out{fd, POLLOUT, 0};
      // An interrupted wait, like a finished one, goes back to write(), which reports any lasting
      // error.
      if (poll(&out, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace console
