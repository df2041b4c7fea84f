#include "setup/config/config_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "setup/config/config_file.h"
#include "setup/config/symlink_chain.h"

namespace setup {

namespace {

// The target of `path` is still the file open as `fd`, whose status `mine` gets.
bool stillNamed(const std::string& path, int fd, struct stat& mine) {
  ChainEnd now;
  return ::fstat(fd, &mine) == 0 && followSymlinks(path, now) == 0 && now.exists &&
         now.st.st_dev == mine.st_dev && now.st.st_ino == mine.st_ino;
}

// 0 once `fd` is locked, else the error number.
int lockFile(int fd, LockKind kind) {
  while (::flock(fd, kind == LockKind::Shared ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

// Readers and writers first lock the directory that holds the file, shared and alone as they
// lock the file: it stays while saves replace the file, so they queue on one thing and none has
// to start over because the file it waited for was replaced (a loop of saves would starve it). A
// directory that cannot be opened (EACCES) leaves them the file's lock alone.
SaveResult ConfigLock::lockDirectory(const std::string& path, LockKind kind, ChainEnd& end) {
  if (const int err = followSymlinks(path, end); err != 0) {
    return SaveResult::failed(SaveStep::Follow, err);
  }
  const int dir = ::open(dirOf(end.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return errno == EACCES ? SaveResult{} : SaveResult::failed(SaveStep::Directory, errno);
  if (const int err = lockFile(dir, kind); err != 0) {
    ::close(dir);
    return SaveResult::failed(SaveStep::Lock, err);
  }
  dirFd_ = dir;
  return {};
}

SaveResult ConfigLock::acquire(const std::string& path, LockKind kind) {
  ChainEnd end;
  if (const SaveResult r = lockDirectory(path, kind, end); !r) return r;
  // Each turn ends with the lock or sees the file replaced, removed or made by someone who does
  // not hold the directory's lock (another program, or a writer that cannot open it); the bound
  // only keeps a file replaced without end from holding the run forever.
  constexpr int kTurns = 10000;
  for (int turn = 0; turn < kTurns; ++turn) {
    // The first turn takes the chain as it was found before the directory's lock: a file replaced
    // or relinked meanwhile is seen once the file is locked, and the turn taken again. Only a
    // missing file, which gets no lock of its own, is looked for again.
    if (turn > 0 || !end.exists) {
      if (const int err = followSymlinks(path, end); err != 0) {
        return SaveResult::failed(SaveStep::Follow, err);
      }
    }
    // A missing file needs no lock of its own: it appears whole, or not at all.
    if (!end.exists && (kind == LockKind::Shared || dirFd_ >= 0)) {
      missing_ = true;
      return {};
    }
    // Without the directory's lock, an empty file is made to hold the lock, with the mode the
    // save gives a new file (which it then copies from this one).
    int fd = end.exists ? ::open(end.path.c_str(), kLoadOpenFlags)
                        : ::open(end.path.c_str(), kLoadOpenFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EACCES && end.exists && kind == LockKind::Exclusive) {
      fd = ::open(end.path.c_str(), (kLoadOpenFlags & ~O_ACCMODE) | O_WRONLY);
    }
    if (fd < 0) {
      // Removed, or made, meanwhile: look again.
      if ((end.exists && errno == ENOENT) || (!end.exists && errno == EEXIST)) continue;
      return SaveResult::failed(end.exists ? SaveStep::Open : SaveStep::Directory, errno);
    }
    if (!end.exists) {
      struct stat st {};
      ::fstat(fd, &st);
      madePath_ = end.path;
      madeDev_ = st.st_dev;
      madeIno_ = st.st_ino;
      missing_ = true;
    }
    if (const int err = lockFile(fd, kind); err != 0) {
      ::close(fd);
      removeMadeFile();
      return SaveResult::failed(SaveStep::Lock, err);
    }
    if (stillNamed(path, fd, st_)) {
      fd_ = fd;
      return {};
    }
    ::close(fd);
    madePath_.clear();
    missing_ = false;
  }
  return SaveResult::failed(SaveStep::Lock, EAGAIN);
}

void ConfigLock::load(ConfigRecord& record, LoadReport* report) const {
  if (missing_) {
    if (report != nullptr) report->missing = true;
    return;
  }
  if (fd_ >= 0) loadConfigFrom(fd_, st_, record, report);
}

// Still the empty file made for the lock: nothing was saved, so the file goes as it came.
void ConfigLock::removeMadeFile() {
  struct stat st {};
  if (!madePath_.empty() && ::lstat(madePath_.c_str(), &st) == 0 && st.st_dev == madeDev_ &&
      st.st_ino == madeIno_ && st.st_size == 0) {
    ::unlink(madePath_.c_str());
  }
  madePath_.clear();
}

ConfigLock::~ConfigLock() {
  if (fd_ >= 0) removeMadeFile();
  if (fd_ >= 0) ::close(fd_);
  if (dirFd_ >= 0) ::close(dirFd_);
}

LockedLoad loadConfigLocked(const std::string& path) {
  LockedLoad out;
  ConfigLock lock;
  out.lock = lock.acquire(path, LockKind::Shared);
  if (out.lock) lock.load(out.record, &out.report);
  return out;
}

ConfigRecord loadConfigForEditing(const std::string& path) {
  LockedLoad loaded = loadConfigLocked(path);
  if (loaded.lock) return std::move(loaded.record);
  ConfigRecord record;
  loadConfig(record, path);
  return record;
}

}  // namespace setup
