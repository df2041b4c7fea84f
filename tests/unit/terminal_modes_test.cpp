#include "console/terminal/modes.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalModes, RawModesLetEveryKeyThroughAndLeaveTheLineAlone) {
  termios cooked{};
  cooked.c_iflag = ICRNL | IXON | BRKINT | IUTF8;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_cflag = CS7 | PARENB | CREAD;
  cooked.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
  cfsetispeed(&cooked, B2400);
  cfsetospeed(&cooked, B2400);
  termios raw = rawModes(cooked);
  // Ctrl-C, Ctrl-Z, Ctrl-\ (ISIG), Ctrl-S/Ctrl-Q (IXON), Ctrl-V (IEXTEN) and CR arrive as typed.
  EXPECT_EQ(raw.c_lflag & (ISIG | ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON | BRKINT), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // The line's speed, character size and parity are not the program's business.
  EXPECT_EQ(raw.c_cflag, cooked.c_cflag);
  EXPECT_EQ(cfgetospeed(&raw), static_cast<speed_t>(B2400));
  EXPECT_NE(raw.c_iflag & IUTF8, 0u);
}

}  // namespace
