#include "setup/config/config_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "setup/config/symlink_chain.h"

namespace setup {

namespace {

// The target of `path` is still the file open as `fd`.
bool stillNamed(const std::string& path, int fd) {
  struct stat mine {};
  ChainEnd now;
  return ::fstat(fd, &mine) == 0 && followSymlinks(path, now) && now.exists &&
         now.st.st_dev == mine.st_dev && now.st.st_ino == mine.st_ino;
}

}  // namespace

bool ConfigLock::acquire(const std::string& path) {
  // Each turn ends with the lock or sees the file replaced or removed; the bound only keeps a
  // file replaced without end from holding the run forever.
  constexpr int kTurns = 10000;
  for (int turn = 0; turn < kTurns; ++turn) {
    ChainEnd end;
    if (!followSymlinks(path, end)) return false;
    // O_NONBLOCK: a FIFO must not hold the open; the load refuses anything but a regular file.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    // The mode the save gives a new file, which it then copies from this one.
    const int fd = end.exists ? ::open(end.path.c_str(), kFlags)
                              : ::open(end.path.c_str(), kFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      // Removed, or made, meanwhile: look again. A missing directory is no race.
      if ((end.exists && errno == ENOENT) || (!end.exists && errno == EEXIST)) continue;
      return false;
    }
    if (!end.exists) {
      struct stat st {};
      ::fstat(fd, &st);
      madePath_ = end.path;
      madeDev_ = st.st_dev;
      madeIno_ = st.st_ino;
    }
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked == 0 && stillNamed(path, fd)) {
      fd_ = fd;
      return true;
    }
    const int err = errno;
    ::close(fd);
    if (locked != 0) {
      errno = err;
      return false;
    }
  }
  errno = EAGAIN;
  return false;
}

ConfigLock::~ConfigLock() {
  // Still the empty file made for the lock: nothing was saved, so the file goes as it came.
  if (!madePath_.empty() && fd_ >= 0) {
    struct stat st {};
    if (::lstat(madePath_.c_str(), &st) == 0 && st.st_dev == madeDev_ && st.st_ino == madeIno_ &&
        st.st_size == 0) {
      ::unlink(madePath_.c_str());
    }
  }
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace setup
