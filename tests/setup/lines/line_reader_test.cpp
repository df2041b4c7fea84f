// Answers read line by line from a pipe, a file or a terminal: the line ends, CR before LF, the
// last line without its end, type-ahead kept, characters never cut between pieces, a wait that a
// signal's wake-up ends, a call while waiting, and an end of input that stays the end.

#include "setup/lines/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charset/utf8.h"

using namespace setup;

namespace {

struct Read {
  LineRead result;
  std::string line;
  std::vector<std::string> pieces;
  bool unended;
};

Read readLine(LineReader& reader) {
  Read r{};
  r.result = reader.next([&](std::string_view piece) {
    r.pieces.emplace_back(piece);
    r.line += piece;
  });
  r.unended = reader.lastLineUnended();
  return r;
}

// A file holding `bytes`, open for reading at its start.
int fileOf(const std::string& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  const int fd = ::dup(fileno(f));
  std::fclose(f);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::vector<Read> allLines(const std::string& bytes) {
  const int fd = fileOf(bytes);
  LineReader reader(fd, -1);
  std::vector<Read> lines;
  for (;;) {
    Read r = readLine(reader);
    if (r.result != LineRead::kLine) break;
    lines.push_back(std::move(r));
  }
  ::close(fd);
  return lines;
}

bool wholeCharacters(const std::string& piece) {
  for (std::string_view rest = piece; !rest.empty();) {
    const charset::Utf8Char u = charset::decodeUtf8(rest);
    if (u.status == charset::Utf8Status::kIncomplete) return false;
    rest.remove_prefix(u.length);
  }
  return true;
}

TEST(LineReader, LinesWithTheirEndsDropped) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
    bool lastUnended;
  } cases[] = {
      {"", {}, false},
      {"\n", {""}, false},
      {"1\n2\n3\n", {"1", "2", "3"}, false},  // type-ahead: each line in turn
      {"a\r\nb\n", {"a", "b"}, false},
      {"a\rb\n", {"a\rb"}, false},  // a CR elsewhere is the line's own
      {"a\r\r\n", {"a\r"}, false},
      {"last", {"last"}, true},
      {"a\nlast\r", {"a", "last\r"}, true},
      {"\r", {"\r"}, true},
      {std::string(4095, 'a') + "\r\n" + "b\n", {std::string(4095, 'a'), "b"}, false},
  };
  for (const auto& c : cases) {
    const std::vector<Read> lines = allLines(c.bytes);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].line, c.lines[i]);
      EXPECT_EQ(lines[i].unended, c.lastUnended && i + 1 == lines.size()) << i;
    }
  }
}

TEST(LineReader, ALongLineComesInPiecesOfWholeCharacters) {
  std::string line;
  for (int i = 0; i < 300'000; ++i)
    line += i % 3 == 0 ? "\xe2\x82\xac" : i % 3 == 1 ? "\xc3\xa9" : "a";
  const std::string bytes = std::string(4095, 'b') + "\xe2\x82\xac\n" + line + "\nnext\n";
  const std::vector<Read> lines = allLines(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, std::string(4095, 'b') + "\xe2\x82\xac");
  EXPECT_EQ(lines[1].line, line);
  EXPECT_GT(lines[1].pieces.size(), 100u);
  for (const Read& r : lines)
    for (const std::string& piece : r.pieces) {
      EXPECT_TRUE(wholeCharacters(piece));
      EXPECT_LE(piece.size(), 4096u);
    }
  EXPECT_EQ(lines[2].line, "next");
}

TEST(LineReader, AWaitEndsWhenTheWakeUpDescriptorIsReadable) {
  int input[2], wake[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(wake), 0);
  ASSERT_EQ(::write(input[1], "1\npart", 6), 6);
  LineReader reader(input[0], wake[0]);
  EXPECT_EQ(readLine(reader).line, "1");
  ASSERT_EQ(::write(wake[1], "x", 1), 1);
  const Read r = readLine(reader);
  EXPECT_EQ(r.result, LineRead::kInterrupted);
  EXPECT_EQ(r.line, "part");  // what came so far was handed over
  char byte = 0;
  EXPECT_EQ(::read(wake[0], &byte, 1), 1) << "the wake-up byte is the signals' own to take";
  for (int fd : {input[0], input[1], wake[0], wake[1]}) ::close(fd);
}

// The call runs only while a wait goes on, and the line read so far is kept across it.
TEST(LineReader, AWaitCallsWhatIsReadableAndGoesOn) {
  int input[2], call[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(call), 0);
  LineReader reader(input[0], -1);
  int calls = 0;
  reader.whileWaiting(call[0], [&] {
    char byte = 0;
    ASSERT_EQ(::read(call[0], &byte, 1), 1);
    ++calls;
    ASSERT_EQ(::write(input[1], "rest\n", 5), 5);
  });
  ASSERT_EQ(::write(input[1], "1\n2\npart", 8), 8);
  EXPECT_EQ(readLine(reader).line, "1");
  ASSERT_EQ(::write(call[1], "x", 1), 1);
  EXPECT_EQ(readLine(reader).line, "2") << "a line that waits is no wait";
  EXPECT_EQ(calls, 0);
  const Read r = readLine(reader);
  EXPECT_EQ(r.result, LineRead::kLine);
  EXPECT_EQ(r.line, "partrest");
  EXPECT_EQ(calls, 1);
  for (int fd : {input[0], input[1], call[0], call[1]}) ::close(fd);
}

TEST(LineReader, ATerminalsEndOfInputStaysTheEnd) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes{};
  ASSERT_EQ(::tcgetattr(slave, &modes), 0);
  const char eof = static_cast<char>(modes.c_cc[VEOF]);
  LineReader reader(slave, -1);
  // Ctrl-D after text hands the text over without an end; Ctrl-D again is the end.
  const std::string typed = std::string("12") + eof + eof + "more\n";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const Read last = readLine(reader);
  EXPECT_EQ(last.result, LineRead::kLine);
  EXPECT_EQ(last.line, "12");
  EXPECT_TRUE(last.unended);
  EXPECT_EQ(readLine(reader).result, LineRead::kEnded);
  EXPECT_EQ(readLine(reader).result, LineRead::kEnded) << "read on past the end";
  ::close(master);
  ::close(slave);
}

TEST(LineReader, AFailedReadTellsWhy) {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
  LineReader reader(fd, -1);
  const Read r = readLine(reader);
  EXPECT_EQ(r.result, LineRead::kFailed);
  EXPECT_EQ(reader.error(), EISDIR);
  ::close(fd);
}

}  // namespace
