#include "setup/config/config_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "setup/config/config_file.h"
#include "setup/config/lock_holder.h"

namespace setup {

namespace {

using Clock = std::chrono::steady_clock;

// Cuts each blocking wait for a lock short every 50 ms (a realtime signal whose handler does
// nothing, installed without SA_RESTART), so that the wait can look at the clock and at the
// caller's signals: a flock on NFS or behind a stuck holder never holds the run beyond its bound.
class Tick {
 public:
  Tick() {
    struct sigaction sa {};
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    if (::sigaction(SIGRTMIN, &sa, &before_) != 0) return;
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = SIGRTMIN;
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) {
      ::sigaction(SIGRTMIN, &before_, nullptr);
      return;
    }
    const struct itimerspec every {
      {0, 50'000'000}, { 0, 50'000'000 }
    };
    running_ = ::timer_settime(timer_, 0, &every, nullptr) == 0;
    if (!running_) {
      ::timer_delete(timer_);
      ::sigaction(SIGRTMIN, &before_, nullptr);
    }
  }
  ~Tick() {
    if (!running_) return;
    // A tick still pending is taken here, before the handler of before (the default ends the
    // process) is back.
    sigset_t tick, was;
    sigemptyset(&tick);
    sigaddset(&tick, SIGRTMIN);
    ::sigprocmask(SIG_BLOCK, &tick, &was);
    ::timer_delete(timer_);
    const struct timespec now {};
    while (::sigtimedwait(&tick, nullptr, &now) == SIGRTMIN) {
    }
    ::sigaction(SIGRTMIN, &before_, nullptr);
    ::sigprocmask(SIG_SETMASK, &was, nullptr);
  }
  Tick(const Tick&) = delete;
  Tick& operator=(const Tick&) = delete;
  bool running() const { return running_; }

 private:
  struct sigaction before_ {};
  timer_t timer_{};
  bool running_ = false;
};

void nap(long ms) {
  const struct timespec t { 0, ms * 1'000'000 };
  ::nanosleep(&t, nullptr);  // a signal cuts it short, for the caller to look
}

// 0 once `attempt` gets the lock, else the error number: ETIMEDOUT at the wait's bound, EINTR
// when its stop says so. `attempt(block)` gives 0, EWOULDBLOCK while it is held, EINTR when a
// blocking attempt was cut short, or another error. `held` is the object the holder locks.
template <typename Attempt>
int waitFor(const LockWait& wait, const struct stat& held, Attempt attempt) {
  int r = attempt(false);
  if (r != EWOULDBLOCK) return r;
  bool told = false;
  const auto tell = [&] {
    if (!told && wait.waiting) wait.waiting("waiting for the lock held by " + lockHolder(held));
    told = true;
  };
  if (wait.seconds <= 0) {
    tell();
    return ETIMEDOUT;
  }
  const Tick tick;
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (wait.stop && wait.stop()) return EINTR;
    const Clock::duration waited = Clock::now() - start;
    if (waited >= std::chrono::seconds(1)) tell();
    if (waited >= std::chrono::seconds(wait.seconds)) {
      tell();
      return ETIMEDOUT;
    }
    r = attempt(tick.running());
    if (r == 0) return 0;
    if (r != EWOULDBLOCK && r != EINTR) return r;
    if (!tick.running()) nap(10);
  }
}

int flockAttempt(int fd, bool block) {
  if (::flock(fd, block ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) return 0;
  return errno;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Read and write for exactly the classes that may write the file, its owner and group: the lock
// is no one else's to hold. A new file's lock file is its maker's alone, as the new file is.
void giveLockFileAccess(int fd, const ChainEnd& end) {
  mode_t mode = 0600;
  if (end.exists) {
    if (::fchown(fd, end.st.st_uid, end.st.st_gid) != 0) {
      const int ignored = ::fchown(fd, static_cast<uid_t>(-1), end.st.st_gid);
      (void)ignored;
    }
    mode = 0;
    if ((end.st.st_mode & S_IWUSR) != 0) mode |= 0600;
    if ((end.st.st_mode & S_IWGRP) != 0) mode |= 0060;
    if ((end.st.st_mode & S_IWOTH) != 0) mode |= 0006;
    if (mode == 0) mode = 0600;
  }
  ::fchmod(fd, mode);
}

constexpr int kLockFileFlags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The lock file open for reading and writing, made where there is none; -1 with errno.
int openLockFile(const std::string& lockPath, const ChainEnd& end) {
  for (int turn = 0; turn < 100; ++turn) {
    int fd = ::open(lockPath.c_str(), kLockFileFlags);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(lockPath.c_str(), kLockFileFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      giveLockFileAccess(fd, end);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The errors that leave a writer the file's own lock: no lock file can be had here.
bool noLockFileHere(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ELOOP || err == EEXIST ||
         err == EDQUOT || err == ENOSPC;
}

// The file itself, for its own lock: open for reading, or for writing where it may not be read.
int openFileToLock(const ChainEnd& end) {
  int fd = ::open(end.path.c_str(), kLoadOpenFlags);
  if (fd < 0 && errno == EACCES)
    fd = ::open(end.path.c_str(), (kLoadOpenFlags & ~O_ACCMODE) | O_WRONLY);
  return fd;
}

// Whether a writer holds the mark of a rewrite in place on the file open as `fd`.
bool markedRewriting(int fd) {
  struct flock probe {};
  probe.l_type = F_RDLCK;
  probe.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool sameState(const struct stat& a, const struct stat& b) {
  return sameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::string lockFilePath(const ChainEnd& end) {
  return end.path + ".lock";
}

SaveResult ConfigLock::acquire(const std::string& path, const LockWait& wait) {
  // Each turn ends with the lock, or sees the lock file or the chain changed while it waited;
  // the bound only keeps a lock file replaced without end from holding the run forever.
  for (int turn = 0; turn < 1000; ++turn) {
    ChainEnd end;
    if (const int err = followSymlinks(path, end); err != 0)
      return SaveResult::failed(SaveStep::Follow, err);
    const std::string lockPath = lockFilePath(end);
    bool ownLock = false;
    int fd = openLockFile(lockPath, end);
    if (fd < 0) {
      const int err = errno;
      if (err == ENOENT || err == ENOTDIR) return SaveResult::failed(SaveStep::Directory, err);
      if (!noLockFileHere(err)) return SaveResult::failed(SaveStep::Lock, err);
      // A file that is not there yet cannot be made here either: the save says why.
      if (!end.exists) {
        end_ = std::move(end);
        return {};
      }
      fd = openFileToLock(end);
      if (fd < 0) return SaveResult::failed(SaveStep::Open, errno);
      ownLock = true;
    }
    struct stat locked {};
    if (::fstat(fd, &locked) != 0 || (!ownLock && !S_ISREG(locked.st_mode))) {
      const int err = errno != 0 ? errno : EINVAL;
      ::close(fd);
      return SaveResult::failed(SaveStep::Lock, S_ISREG(locked.st_mode) ? err : EINVAL);
    }
    bool waited = false;
    const int err = waitFor(wait, locked, [&](bool block) {
      waited = waited || block;
      return flockAttempt(fd, block);
    });
    if (err != 0) {
      ::close(fd);
      return SaveResult::failed(SaveStep::Lock, err);
    }
    // Still the lock file (or the file) the name gives, and, after a wait, still the chain's end.
    struct stat now {};
    const std::string& named = ownLock ? end.path : lockPath;
    ChainEnd after;
    const bool same = ::lstat(named.c_str(), &now) == 0 && sameFile(now, locked) &&
                      (!waited || (followSymlinks(path, after) == 0 && after.path == end.path));
    if (!same) {
      ::close(fd);
      continue;
    }
    if (waited) end = std::move(after);
    fd_ = fd;
    if (!ownLock) lockPath_ = lockPath;
    end_ = std::move(end);
    return {};
  }
  return SaveResult::failed(SaveStep::Lock, EAGAIN);
}

void ConfigLock::load(ConfigRecord& record, LoadReport* report) const {
  LoadReport ignored;
  LoadReport& seen = report != nullptr ? *report : ignored;
  const int fd = ::open(end_.path.c_str(), kLoadOpenFlags);
  if (fd < 0) {
    if (errno == ENOENT)
      seen.missing = true;
    else
      seen.openError = errno;
    return;
  }
  loadConfigFrom(fd, record, report);
  ::close(fd);
}

SaveResult ConfigLock::save(const ConfigRecord& record) const {
  return saveConfigAt(record, end_);
}

SaveResult ConfigLock::saveMayBegin() const {
  return setup::saveMayBegin(end_.path);
}

// The lock file goes while it is still held, and only while its name is still this one's.
ConfigLock::~ConfigLock() {
  if (fd_ < 0) return;
  struct stat mine {
  }, named{};
  if (!lockPath_.empty() && ::fstat(fd_, &mine) == 0 && ::lstat(lockPath_.c_str(), &named) == 0 &&
      sameFile(mine, named))
    ::unlink(lockPath_.c_str());
  ::close(fd_);
}

bool markRewriting(int fd) {
  struct flock mark {};
  mark.l_type = F_WRLCK;
  mark.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

LockedLoad loadConfigLocked(const std::string& path, const LockWait& wait) {
  // Each turn reads one state of the file, or sees it changed under the read and reads again;
  // the bound keeps a file rewritten without end from holding the run.
  const Clock::time_point start = Clock::now();
  for (int turn = 0;; ++turn) {
    LockedLoad out;
    ChainEnd end;
    if (const int err = followSymlinks(path, end); err != 0) {
      out.lock = SaveResult::failed(SaveStep::Follow, err);
      return out;
    }
    if (!end.exists) {
      out.report.missing = true;
      return out;
    }
    const int fd = ::open(end.path.c_str(), kLoadOpenFlags);
    if (fd < 0) {
      if (errno == ENOENT && turn < 1000) continue;  // replaced or removed meanwhile
      out.lock = SaveResult::failed(SaveStep::Open, errno);
      return out;
    }
    struct stat before {};
    ::fstat(fd, &before);
    LockWait rest = wait;
    if (wait.seconds > 0) {
      const auto spent = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
      rest.seconds = std::max<int>(1, wait.seconds - static_cast<int>(spent.count()));
    }
    const int err = waitFor(rest, before, [&](bool) {
      if (!markedRewriting(fd)) return 0;
      nap(5);
      return EWOULDBLOCK;
    });
    if (err != 0) {
      ::close(fd);
      out.lock = SaveResult::failed(SaveStep::Lock, err);
      return out;
    }
    ::fstat(fd, &before);
    loadConfigFrom(fd, out.record, &out.report);
    struct stat after {};
    const bool whole = !markedRewriting(fd) && ::fstat(fd, &after) == 0 && sameState(before, after);
    ::close(fd);
    if (whole || !S_ISREG(before.st_mode) || turn >= 1000) return out;
  }
}

ConfigRecord loadConfigForEditing(const std::string& path, const LockWait& wait) {
  LockedLoad loaded = loadConfigLocked(path, wait);
  if (loaded.lock) return std::move(loaded.record);
  ConfigRecord record;
  loadConfig(record, path);
  return record;
}

}  // namespace setup
