#include "setup/config/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace setup {

Streams holdClosedStandardStreams() {
  Streams closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    closed |= 1u << fd;
    int held = ::open("/dev/null", O_RDWR);
    if (held < 0) held = ::open("/", O_PATH);
    if (held >= 0 && held != fd) {  // the lowest free descriptor is `fd`: not expected
      ::dup2(held, fd);
      ::close(held);
    }
  }
  return closed;
}

std::string closedText(Streams closed) {
  static constexpr const char* kNames[] = {"input", "output", "error"};
  std::vector<const char*> names;
  for (int fd = 0; fd <= 2; ++fd)
    if ((closed & (1u << fd)) != 0) names.push_back(kNames[fd]);
  std::string text = "standard ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text + (names.size() > 1 ? " are closed" : " is closed");
}

}  // namespace setup
