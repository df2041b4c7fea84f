#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/symlink_chain.h"

namespace setup {

namespace {

// The file at the end of `path`'s symlinks, opened for reading; -1 when there is none or it
// cannot be opened, as the report says.
int openForLoad(const std::string& path, LoadReport& seen) {
  ChainEnd target;
  if (const int err = followSymlinks(path, target); err != 0) {
    seen.openError = err;
    return -1;
  }
  if (!target.exists) {
    seen.missing = true;
    return -1;
  }
  const int fd = ::open(target.path.c_str(), kLoadOpenFlags);
  if (fd < 0) seen.openError = errno;
  return fd;
}

// Where the data after `pos` goes on: the next byte that is not in a hole, or -1 when a hole
// runs to the end of the file.
off_t nextData(int fd, off_t pos, off_t size) {
  const off_t data = ::lseek(fd, pos, SEEK_DATA);
  if (data < 0 && errno == ENXIO && pos < size) return -1;
  return data > pos ? data : pos;
}

// Feeds the parser the file's bytes to the end of the data, from its start whatever the file's
// offset. A hole in a sparse file reads as NULs, and a run of NULs acts as a single one: one is fed
// for it and the reading goes on after it, rather than reading what may be terabytes of nothing.
// Only a file whose blocks do not cover its length can have a hole, so only such a file is asked
// where its data goes on: an audit of thousands of files pays no call it does not need.
void readData(int fd, const struct stat& st, ConfigParser& parser, LoadReport& seen) {
  static constexpr std::string_view kNul("\0", 1);
  constexpr off_t kBlock = 512;  // the unit of st_blocks
  const off_t size = st.st_size;
  const bool mayHaveHoles = st.st_blocks * kBlock < size;
  std::array<char, 65536> buffer;
  off_t pos = 0;
  for (;;) {
    const off_t data = mayHaveHoles && pos < size ? nextData(fd, pos, size) : pos;
    if (data != pos) {
      if (!parser.feed(kNul)) return;
      if (data < 0) {
        parser.finish();
        return;
      }
      pos = data;
    }
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), pos);
    if (n < 0 && errno == EINTR) continue;
    // A file the lock opened for writing alone (one that may not be read) is one that cannot be
    // opened.
    if (n < 0 && errno == EBADF && pos == 0) {
      seen.openError = EACCES;
      return;
    }
    if (n < 0) {  // a read error ends the load; the line in progress is lost
      if (!parser.done()) {
        seen.readError = errno;
        seen.readErrorLine = parser.line();
      }
      return;
    }
    pos += n;
    if (n > 0 && !parser.feed({buffer.data(), static_cast<std::size_t>(n)})) return;
    // A read that came short at the length the file had is its end: no read more to be told so.
    if (n == 0 || (static_cast<std::size_t>(n) < buffer.size() && pos >= size)) {
      parser.finish();
      return;
    }
  }
}

}  // namespace

void loadConfigFrom(int fd, const struct stat& st, ConfigRecord& record, LoadReport* report,
                    LineEnds ends) {
  LoadReport ignored;
  LoadReport& seen = report != nullptr ? *report : ignored;
  // Only a regular file has an end; anything else counts as a file that cannot be opened.
  if (!S_ISREG(st.st_mode)) {
    seen.notRegular = true;
    return;
  }
  // The O_NONBLOCK it was opened with (a FIFO must not hold the open) changes nothing for the
  // reads of a regular file.
  ConfigParser parser(record, report, ends);
  readData(fd, st, parser, seen);
}

void loadConfigFrom(int fd, ConfigRecord& record, LoadReport* report, LineEnds ends) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    if (report != nullptr) report->notRegular = true;
    return;
  }
  loadConfigFrom(fd, st, record, report, ends);
}

void loadConfig(ConfigRecord& record, const std::string& path, LoadReport* report, LineEnds ends) {
  LoadReport ignored;
  const int fd = openForLoad(path, report != nullptr ? *report : ignored);
  if (fd < 0) return;
  loadConfigFrom(fd, record, report, ends);
  ::close(fd);
}

}  // namespace setup
