#include "setup/config/outlet.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "setup/config/standard_streams.h"

namespace {

struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  void fill() const {  // until it takes no more
    ::fcntl(write, F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(write, block.data(), block.size()) > 0) {
    }
  }
};

// A stream left non-blocking by whoever shares it is waited for, part by part, until all is out.
TEST(Outlet, WritesAllOfATextLargerThanANonBlockingPipeHolds) {
  Pipe pipe;
  ::fcntl(pipe.write, F_SETFL, O_NONBLOCK);
  const std::string text(1 << 20, 'a');
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(pipe.read, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  EXPECT_EQ(setup::writeWhole(pipe.write, text), setup::Written::kWhole);
  ::close(pipe.write);
  pipe.write = -1;
  reader.join();
  EXPECT_EQ(got, text);
}

// A bounded wait on a stream that takes nothing gives up; a wake-up that gives the write up ends
// an unbounded one; neither writes a byte more.
TEST(Outlet, AWaitThatEndsGivesTheWriteUp) {
  Pipe full;
  full.fill();
  ::fcntl(full.write, F_SETFL, 0);
  EXPECT_EQ(setup::writeWhole(full.write, "late", {.timeoutMs = 50, .wakeFd = -1, .givenUp = {}}),
            setup::Written::kFailed);

  Pipe wake;
  ASSERT_EQ(::write(wake.write, "!", 1), 1);
  const setup::WriteWait untilWoken{
      .timeoutMs = -1, .wakeFd = wake.read, .givenUp = [] { return true; }};
  EXPECT_EQ(setup::writeWhole(full.write, "never", untilWoken), setup::Written::kGivenUp);
}

TEST(StandardStreams, TheClosedOnesNamed) {
  EXPECT_EQ(setup::closedText(setup::kInput), "standard input is closed");
  EXPECT_EQ(setup::closedText(setup::kError), "standard error is closed");
  EXPECT_EQ(setup::closedText(setup::kInput | setup::kOutput),
            "standard input and output are closed");
  EXPECT_EQ(setup::closedText(setup::kInput | setup::kOutput | setup::kError),
            "standard input, output and error are closed");
}

}  // namespace
