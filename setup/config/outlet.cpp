#include "setup/config/outlet.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace setup {

Written writeWhole(int fd, std::string_view text, const WriteWait& wait) {
  while (!text.empty()) {
    // A poll before each write: a stream left non-blocking by whoever shares it is waited for as
    // a blocking one, and a signal caught meanwhile is seen before the next part.
    pollfd fds[2] = {{fd, POLLOUT, 0}, {wait.wakeFd, POLLIN, 0}};
    const int ready = ::poll(fds, wait.wakeFd >= 0 ? 2 : 1, wait.timeoutMs);
    if (wait.givenUp && wait.givenUp()) return Written::kGivenUp;
    // A bounded wait writes only to a stream that takes output (one whose reader has gone must
    // not end the process by SIGPIPE), and a second signal cuts it short.
    const bool bounded = wait.timeoutMs >= 0;
    if (bounded && (ready != 1 || (fds[0].revents & POLLOUT) == 0)) return Written::kFailed;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Written::kFailed;
    }
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      return Written::kFailed;
    }
  }
  return Written::kWhole;
}

void tell(std::string_view what) {
  std::string line = "setup: ";
  line += what;
  line += '\n';
  writeWhole(kStandardError, line);
}

void tell(std::string_view file, std::string_view what) {
  std::string line(file);
  line += ": ";
  line += what;
  tell(line);
}

int answer(std::string_view text) {
  if (writeWhole(kStandardOutput, text) == Written::kWhole) return 0;
  tell("cannot write to standard output");
  return 1;
}

}  // namespace setup
