#include "setup/config_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <new>

#include "setup/config_format.h"
#include "setup/config_save_steps.h"

namespace {

SaveFaultHook gFaultHook = nullptr;

// The injected failure for `step`, if any, set in errno.
bool injected(SaveStep step) {
  if (gFaultHook == nullptr) return false;
  const int err = gFaultHook(step);
  if (err == 0) return false;
  errno = err;
  return true;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string dirOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool closeFile(int fd) {
  const bool fail = injected(SaveStep::Close);
  return ::close(fd) == 0 && !fail;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (injected(SaveStep::Write)) return false;
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What "config" stands for once symlinks are followed: the file a save must replace.
struct Target {
  std::string path;
  bool exists = false;
  struct stat st {};
};

std::string readLink(const std::string& path) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < text.size()) {
      text.resize(static_cast<std::size_t>(n));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Follows symlinks (a dangling one names the file to create); false on a loop or an unusable path.
bool resolveTarget(std::string path, Target& out) {
  constexpr int kMaxLinks = 40;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (baseOf(path).empty()) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      out.path = path;
      out.exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      out.path = path;
      out.exists = true;
      out.st = st;
      return true;
    }
    const std::string link = readLink(path);
    if (link.empty()) return false;
    path = link.front() == '/' ? link : joinPath(dirOf(path), link);
  }
  return false;
}

std::string randomSuffix() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // O_EXCL keeps the create safe without randomness; this only spreads the names.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
           static_cast<std::uint64_t>(now.tv_sec) ^ (static_cast<std::uint64_t>(::getpid()) << 32);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix(16, '0');
  for (char& c : suffix) {
    c = kHex[bits & 0xF];
    bits >>= 4;
  }
  return suffix;
}

// Creates a new file next to `path` that no one else can have opened; -1 on failure.
int createTemp(const std::string& path, mode_t mode, std::string& tempPath) {
  if (injected(SaveStep::Create)) return -1;
  constexpr int kAttempts = 100;
  for (int i = 0; i < kAttempts; ++i) {
    tempPath = path + kSaveTempMarker + randomSuffix();
    const int fd = ::open(tempPath.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The new file is already in place here; only an I/O error casts doubt on it lasting. A
// file system that cannot flush directories (EINVAL) or a directory we may not read leaves
// nothing more to do, and the save stands.
bool syncDirectory(const std::string& dir) {
  const auto unsupported = [] { return errno == EINVAL || errno == EACCES; };
  if (injected(SaveStep::DirSync)) return unsupported();
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return unsupported();
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

enum class Replaced { Done, Failed, NotPossible };

// Writes a new file beside the target and renames it over the target, so that the target is
// always either its complete old self or the complete new content. NotPossible, with nothing
// left behind, when the new file could not take the old one's owner and group.
Replaced replaceSafely(const Target& target, const std::string& bytes) {
  std::string tempPath;
  // The final mode is set below; until then nobody else may open the new file.
  const int fd = createTemp(target.path, target.exists ? 0600 : 0644, tempPath);
  if (fd < 0) return Replaced::Failed;
  bool ok = true;
  if (target.exists) {
    // A file of someone else's (or of a group we are not in) must stay theirs: replaced by one
    // of ours, its owner could lose the right to write it, and in a sticky directory the rename
    // would be refused. Before the fchmod, since a change of owner clears set-id bits.
    if ((target.st.st_uid != ::geteuid() || target.st.st_gid != ::getegid()) &&
        ::fchown(fd, target.st.st_uid, target.st.st_gid) != 0) {
      ::close(fd);
      ::unlink(tempPath.c_str());
      return Replaced::NotPossible;
    }
    ok = ::fchmod(fd, target.st.st_mode & 07777) == 0;
  }
  ok = ok && writeAll(fd, bytes);
  ok = ok && !injected(SaveStep::Fsync) && ::fsync(fd) == 0;
  ok = closeFile(fd) && ok;
  ok = ok && !injected(SaveStep::Rename) && ::rename(tempPath.c_str(), target.path.c_str()) == 0;
  if (!ok) {
    ::unlink(tempPath.c_str());
    return Replaced::Failed;
  }
  return syncDirectory(dirOf(target.path)) ? Replaced::Done : Replaced::Failed;
}

// Truncates and rewrites the target itself, for files that cannot be replaced: the link count,
// the file type or the directory's permissions forbid it.
bool writeInPlace(const Target& target, const std::string& bytes) {
  if (injected(SaveStep::Create)) return false;
  // O_NONBLOCK: a FIFO without a reader fails instead of hanging the save.
  const int fd =
      ::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  ok = ok && writeAll(fd, bytes);
  // Devices need not support fsync; their writes are judged by write and close alone.
  if (S_ISREG(target.st.st_mode)) ok = ok && !injected(SaveStep::Fsync) && ::fsync(fd) == 0;
  return closeFile(fd) && ok;
}

}  // namespace

void setSaveFaultHook(SaveFaultHook hook) {
  gFaultHook = hook;
}

void loadConfig(ConfigRecord& record, const std::string& dir) {
  const std::string path = joinPath(dir, kConfigFileName);
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  // Only a regular file has an end; anything else counts as a file that cannot be opened.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ConfigParser parser(record);
    std::array<char, 4096> buffer;
    off_t pos = 0;
    for (;;) {
      // A hole in a sparse file reads as NULs, and a run of NULs acts as a single one: take one
      // and go on after the hole, rather than reading what may be terabytes of nothing.
      const off_t data = ::lseek(fd, pos, SEEK_DATA);
      const bool holeToEnd = data < 0 && errno == ENXIO && pos < st.st_size;
      if (data > pos || holeToEnd) {
        if (!parser.feed(std::string_view("\0", 1))) break;
        if (holeToEnd) {
          parser.finish();
          break;
        }
        pos = data;
      }
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;  // a read error ends the load; the line in progress is lost
      if (n == 0) {
        parser.finish();
        break;
      }
      pos += n;
      if (!parser.feed({buffer.data(), static_cast<std::size_t>(n)})) break;
    }
  }
  ::close(fd);
}

bool saveConfig(const ConfigRecord& record, const std::string& dir) {
  std::string bytes;
  try {
    bytes = formatConfigBytes(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Target target;
  if (!resolveTarget(joinPath(dir, kConfigFileName), target)) return false;
  if (!target.exists) return replaceSafely(target, bytes) == Replaced::Done;
  if (S_ISDIR(target.st.st_mode)) return false;
  // The right to write the file itself, which a rename over it would not ask for.
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  const bool replaceable =
      S_ISREG(target.st.st_mode) && target.st.st_nlink == 1 &&
      ::faccessat(AT_FDCWD, dirOf(target.path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (replaceable) {
    const Replaced r = replaceSafely(target, bytes);
    if (r != Replaced::NotPossible) return r == Replaced::Done;
  }
  return writeInPlace(target, bytes);
}
