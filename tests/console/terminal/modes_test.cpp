#include "console/terminal/modes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

using namespace console;

namespace {

termios cookedAt2400() {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CS7 | PARENB | CREAD;
  cooked.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
  cfsetispeed(&cooked, B2400);
  cfsetospeed(&cooked, B2400);
  return cooked;
}

TEST(TerminalModes, RawModesLeaveTheLineAndTheCharacterSetAlone) {
  const termios cooked = cookedAt2400();
  termios raw = rawModes(cooked);
  // A read waits for one key, with no timer of the line's own.
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // The line's speed, character size and parity are not the program's business.
  EXPECT_EQ(raw.c_cflag, cooked.c_cflag);
  EXPECT_EQ(cfgetospeed(&raw), static_cast<speed_t>(B2400));
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
}

// Everything waiting on `fd` within `ms`.
std::string readAll(int fd, int ms) {
  std::string got;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    ms = 50;
  }
  return got;
}

// On a real terminal in raw modes every key arrives as typed, at once and unechoed: Ctrl-C,
// Ctrl-Z and Ctrl-\ raise no signal, Ctrl-S and Ctrl-Q stop nothing, Ctrl-V quotes nothing, CR
// stays CR; and what the program writes reaches the terminal unchanged (LF is no CR LF).
TEST(TerminalModes, OnATerminalEveryKeyArrivesAsTypedAndOutputGoesOutAsWritten) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(slave, &modes), 0);
  const termios raw = rawModes(modes);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  const std::string keys =
      "\x03\x1a\x1c\x13\x11\x16\r\x7f"
      "a";  // no line end: nothing waits for one
  ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  EXPECT_EQ(readAll(slave, 2000), keys);
  EXPECT_EQ(readAll(master, 100), "") << "echoed";
  ASSERT_EQ(write(slave, "x\ny", 3), 3);
  EXPECT_EQ(readAll(master, 2000), "x\ny");
  close(slave);
  close(master);
}

}  // namespace
