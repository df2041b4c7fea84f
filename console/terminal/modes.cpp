#include "console/terminal/modes.h"

#include <cerrno>
#include <cstring>

namespace console {

termios rawModes(const termios& cooked) {
  termios raw = cooked;
  // Input: no CR/LF translation, no flow control, no break as interrupt, all 8 bits.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Output: bytes go out as sent; the renderer places the cursor itself.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Local: no echo, no line editing, no signal keys, no literal-next.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // A read returns as soon as one byte is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool readModes(int fd, termios& modes, std::string& whyNot) {
  if (tcgetattr(fd, &modes) == 0) return true;
  whyNot = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
  return false;
}

bool applyModes(int fd, const termios& modes) {
  for (;;) {
    if (tcsetattr(fd, TCSADRAIN, &modes) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace console
