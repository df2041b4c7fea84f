#include "setup/config/config_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string_view>

#include "setup/config/config_format.h"
#include "setup/config/config_save_steps.h"
#include "setup/config/file_attributes.h"
#include "setup/config/inode_flags.h"
#include "setup/config/save_leftovers.h"
#include "setup/config/symlink_chain.h"

namespace setup {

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

bool closeFile(int fd) {
  const bool fail = injected(SaveStep::Close);
  return ::close(fd) == 0 && !fail;
}

// Writes all of `bytes` at `offset`, or at the file position when `offset` is negative (devices
// and FIFOs have no offsets).
bool writeFileBytes(int fd, std::string_view bytes, off_t offset = -1) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (injected(SaveStep::Write)) return false;
    const char* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n = offset < 0 ? ::write(fd, from, left)
                                 : ::pwrite(fd, from, left, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool flush(int fd) {
  return !injected(SaveStep::Fsync) && ::fsync(fd) == 0;
}

std::string randomSuffix() {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    // O_EXCL and link's EEXIST keep the names safe without randomness; this only spreads them.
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

constexpr int kNameAttempts = 100;

// Calls `make` with fresh names beside `path` until one is not taken; its result, with the name
// in `tempPath` (cleared on failure).
template <typename Make>
bool underTempName(const std::string& path, std::string& tempPath, Make make) {
  for (int i = 0; i < kNameAttempts; ++i) {
    tempPath = path + kSaveTempMarker + randomSuffix();
    if (make(tempPath)) return true;
    if (errno != EEXIST) break;
  }
  tempPath.clear();
  return false;
}

// Gives the unnamed file `fd` the name `path`: through /proc, which needs no privilege, or
// without /proc through AT_EMPTY_PATH, which may need CAP_DAC_READ_SEARCH.
bool linkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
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

// How a replacing save ended. NotPossible: the new file could not be made the old one's equal,
// or the old one cannot be renamed over (a mount point); nothing is left behind, and the file may
// be written in place instead. NoUnnamedFiles: the file system cannot make a file without a name,
// or give it one; a named new file may be tried.
enum class Replaced { Done, Failed, NotPossible, NoUnnamedFiles };

// The new file must end up with the old one's owner and group: a file of someone else's (or of a
// group we are not in) must stay theirs, and a set-group-ID directory gives a new file its own
// group, which may open it to people the old file was closed to.
bool takeOwner(int fd, const struct stat& old) {
  if (injected(SaveStep::Owner)) return false;
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  constexpr uid_t kKeepUid = static_cast<uid_t>(-1);
  constexpr gid_t kKeepGid = static_cast<gid_t>(-1);
  return ::fchown(fd, now.st_uid == old.st_uid ? kKeepUid : old.st_uid,
                  now.st_gid == old.st_gid ? kKeepGid : old.st_gid) == 0;
}

// The ACL goes in with the other attributes; the mode after it, whose group bits are the ACL's
// mask, so the owning group keeps its own rights.
bool takeAttributes(int fd, const ChainEnd& old) {
  if (injected(SaveStep::Attributes)) return false;
  return copyExtendedAttributes(old.path, fd) && ::fchmod(fd, old.st.st_mode & 07777) == 0;
}

// Fills the new file and makes it the old one's equal. The owner first, since a change of owner
// clears set-ID bits and file capabilities; the old file's chattr flags before the writes (some,
// such as no copy-on-write, take only on an empty file); the attributes and the mode after the
// writes, which would clear them again.
Replaced fill(int fd, const ChainEnd& target, unsigned inodeFlags, const std::string& bytes) {
  if (target.exists && !takeOwner(fd, target.st)) return Replaced::NotPossible;
  if (!giveInodeFlags(fd, inodeFlags)) return Replaced::NotPossible;
  if (!writeFileBytes(fd, bytes)) return Replaced::Failed;
  if (target.exists && !takeAttributes(fd, target)) return Replaced::NotPossible;
  return flush(fd) ? Replaced::Done : Replaced::Failed;
}

bool unnamedUnsupported(int err) {
  // EISDIR: a kernel that does not know O_TMPFILE takes it as O_DIRECTORY.
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Where the new content goes before it takes the old file's place.
struct NewFile {
  int fd = -1;
  std::string tempPath;  // its name beside the target, while it has one

  bool close() {
    const bool ok = closeFile(fd);
    fd = -1;
    return ok;
  }
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
  }
};

// Puts the filled file in place: renamed over the target, which is always either its complete old
// self or the complete new content. A file made unnamed gets a name only here, so that a save
// killed before has left nothing behind; a new "config" needs no temporary name at all.
Replaced putInPlace(NewFile& file, const ChainEnd& target, bool unnamed) {
  if (unnamed) {
    bool named = false;
    if (!injected(SaveStep::Link)) {
      named = !target.exists && linkUnnamed(file.fd, target.path);
      if (!named && (target.exists || errno == EEXIST)) {
        named = underTempName(target.path, file.tempPath,
                              [&](const std::string& p) { return linkUnnamed(file.fd, p); });
      }
    }
    // No /proc, and no privilege for AT_EMPTY_PATH, or no hard links on this file system.
    if (!named) {
      return errno == ENOENT || errno == EPERM ? Replaced::NoUnnamedFiles : Replaced::Failed;
    }
  }
  if (!file.close()) return Replaced::Failed;
  if (!file.tempPath.empty()) {
    if (injected(SaveStep::Rename) || ::rename(file.tempPath.c_str(), target.path.c_str()) != 0) {
      return errno == EBUSY || errno == EXDEV ? Replaced::NotPossible : Replaced::Failed;
    }
    file.tempPath.clear();
  }
  return syncDirectory(dirOf(target.path)) ? Replaced::Done : Replaced::Failed;
}

// Writes a new file beside the target and puts it in the target's place: unnamed (O_TMPFILE)
// until then where the file system allows it, else named from the start.
Replaced replaceSafely(const ChainEnd& target, unsigned inodeFlags, const std::string& bytes,
                       bool unnamed) {
  // The final mode is set once the file is full; until then nobody else may open it.
  const mode_t mode = target.exists ? 0600 : 0644;
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  NewFile file;
  if (injected(SaveStep::Create)) {
    file.fd = -1;
  } else if (unnamed) {
    file.fd = ::open(dirOf(target.path).c_str(), O_TMPFILE | kFlags, mode);
  } else {
    underTempName(target.path, file.tempPath, [&](const std::string& p) {
      file.fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | kFlags, mode);
      return file.fd >= 0;
    });
  }
  if (file.fd < 0) {
    return unnamed && unnamedUnsupported(errno) ? Replaced::NoUnnamedFiles : Replaced::Failed;
  }
  const Replaced filled = fill(file.fd, target, inodeFlags, bytes);
  return filled == Replaced::Done ? putInPlace(file, target, unnamed) : filled;
}

// The file's holes in [0, end) filled with zeros, which they read as already: afterwards no
// write there needs new room.
bool fillHoles(int fd, off_t end) {
  static constexpr std::array<char, 4096> kZeros{};
  for (off_t pos = 0; pos < end;) {
    const off_t hole = ::lseek(fd, pos, SEEK_HOLE);
    if (hole < 0 || hole >= end) return hole >= 0 || errno == ENXIO;
    off_t data = ::lseek(fd, hole, SEEK_DATA);
    if (data < 0) {
      if (errno != ENXIO) return false;
      data = end;  // a hole up to the end of the file
    }
    for (pos = hole; pos < std::min(data, end);) {
      const auto n =
          static_cast<std::size_t>(std::min<off_t>(std::min(data, end) - pos, kZeros.size()));
      if (!writeFileBytes(fd, {kZeros.data(), n}, pos)) return false;
      pos += static_cast<off_t>(n);
    }
  }
  return true;
}

enum class Reserved { No, ByAllocation, ByExtending };

// Makes room for the new content before any old byte changes, so a full disk cannot leave the file
// cut short. Where the file system cannot reserve room (EOPNOTSUPP), the room comes from writing:
// the holes of the old part filled with zeros and the bytes beyond the old end written first,
// after which only overwrites of allocated bytes remain; a failure there cuts the file back to its
// old length. No: the old file is as it was.
Reserved reserveRoom(int fd, off_t oldSize, const std::string& bytes) {
  const auto newSize = static_cast<off_t>(bytes.size());
  int err = 0;
  if (injected(SaveStep::Reserve)) {
    err = errno;
  } else {
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 && (err = errno) == EINTR) {
    }
  }
  if (err == 0) return Reserved::ByAllocation;
  if (err != EOPNOTSUPP && err != ENOSYS) return Reserved::No;
  const bool ok =
      fillHoles(fd, std::min(oldSize, newSize)) &&
      (newSize <= oldSize ||
       writeFileBytes(fd, std::string_view(bytes).substr(static_cast<std::size_t>(oldSize)),
                      oldSize));
  if (ok) return Reserved::ByExtending;
  const int writeErr = errno;
  (void)!::ftruncate(fd, oldSize);
  errno = writeErr;
  return Reserved::No;
}

// A regular file rewritten without ever being cut short: room first, then the new bytes over the
// old ones, a flush, and only then the cut to the new length. Until the cut, the bytes past the
// new content are old ones after thirteen complete lines, which the load never reads.
bool rewriteRegular(int fd, const std::string& bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const off_t oldSize = st.st_size;
  const auto newSize = static_cast<off_t>(bytes.size());
  const Reserved room = reserveRoom(fd, oldSize, bytes);
  if (room == Reserved::No) return false;
  const std::size_t overwrite = room == Reserved::ByExtending
                                    ? static_cast<std::size_t>(std::min(oldSize, newSize))
                                    : bytes.size();
  if (!writeFileBytes(fd, std::string_view(bytes).substr(0, overwrite), 0) || !flush(fd))
    return false;
  if (newSize >= oldSize) return true;
  return !injected(SaveStep::Truncate) && ::ftruncate(fd, newSize) == 0 && flush(fd);
}

// Rewrites the target itself, for files that cannot be replaced: the link count, the file type,
// the directory's permissions, a property the new file could not take or a mount forbid it.
bool writeInPlace(const ChainEnd& target, const std::string& bytes) {
  if (injected(SaveStep::Create)) return false;
  // O_NONBLOCK: a FIFO without a reader fails instead of hanging the save. O_NOFOLLOW: the end of
  // the chain, as it was checked.
  const int fd =
      ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && ::fstat(fd, &st) == 0;
  // Devices have no length and need not support fsync; their writes are judged by write and close
  // alone.
  if (ok) ok = S_ISREG(st.st_mode) ? rewriteRegular(fd, bytes) : writeFileBytes(fd, bytes);
  return closeFile(fd) && ok;
}

}  // namespace

void setSaveFaultHook(SaveFaultHook hook) {
  gFaultHook = hook;
}

void loadConfig(ConfigRecord& record, const std::string& path, LoadReport* report) {
  LoadReport ignored;
  LoadReport& seen = report != nullptr ? *report : ignored;
  ChainEnd target;
  if (!followSymlinks(path, target)) {
    seen.openError = errno;
    return;
  }
  if (!target.exists) {
    seen.missing = true;
    return;
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer. O_NOFOLLOW: the end of the chain, as
  // it was checked.
  const int fd =
      ::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    seen.openError = errno;
    return;
  }
  struct stat st {};
  // Only a regular file has an end; anything else counts as a file that cannot be opened.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ConfigParser parser(record, report);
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
      if (n < 0) {  // a read error ends the load; the line in progress is lost
        if (!parser.done()) {
          seen.readError = errno;
          seen.readErrorLine = parser.line();
        }
        break;
      }
      if (n == 0) {
        parser.finish();
        break;
      }
      pos += n;
      if (!parser.feed({buffer.data(), static_cast<std::size_t>(n)})) break;
    }
  } else {
    seen.notRegular = true;
  }
  ::close(fd);
}

bool saveConfig(const ConfigRecord& record, const std::string& path) {
  std::string bytes;
  try {
    bytes = formatConfigBytes(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ChainEnd target;
  if (!followSymlinks(path, target)) return false;
  removeLeftoverTempFiles(target.path);
  // Only a regular file is opened for its flags: opening a device may act on it. The flags of a
  // file that cannot be read are not known, and cannot be kept.
  unsigned inodeFlags = 0;
  if (target.exists && S_ISREG(target.st.st_mode) && !readUserInodeFlags(target.path, inodeFlags))
    inodeFlags = 0;
  const auto replace = [&] {
    const Replaced r = replaceSafely(target, inodeFlags, bytes, true);
    return r == Replaced::NoUnnamedFiles ? replaceSafely(target, inodeFlags, bytes, false) : r;
  };
  if (!target.exists) return replace() == Replaced::Done;
  if (S_ISDIR(target.st.st_mode)) return false;
  // The right to write the file itself, which a rename over it would not ask for.
  if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  const bool replaceable =
      S_ISREG(target.st.st_mode) && target.st.st_nlink == 1 &&
      ::faccessat(AT_FDCWD, dirOf(target.path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (replaceable) {
    const Replaced r = replace();
    if (r != Replaced::NotPossible) return r == Replaced::Done;
  }
  return writeInPlace(target, bytes);
}

}  // namespace setup
