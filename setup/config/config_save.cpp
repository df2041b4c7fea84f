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

#include "setup/config/config_file.h"
#include "setup/config/config_format.h"
#include "setup/config/config_lock.h"
#include "setup/config/config_save_steps.h"
#include "setup/config/file_attributes.h"
#include "setup/config/inode_flags.h"
#include "setup/config/save_leftovers.h"
#include "setup/config/symlink_chain.h"

namespace setup {

namespace {

SaveFaultHook gFaultHook = nullptr;

// The injected error number for `step`, 0 for none.
int injected(SaveStep step) {
  return gFaultHook == nullptr ? 0 : gFaultHook(step);
}

constexpr SaveResult kDone{};

// The result of a system call's step: its errno when it failed, or the injected one.
SaveResult stepResult(SaveStep step, bool failed, int injectedErr) {
  if (failed) return SaveResult::failed(step, errno);
  return injectedErr != 0 ? SaveResult::failed(step, injectedErr) : kDone;
}

SaveResult closeFile(int fd) {
  const int fault = injected(SaveStep::Close);
  return stepResult(SaveStep::Close, ::close(fd) != 0, fault);
}

// Writes all of `bytes` at `offset`, or at the file position when `offset` is negative (devices
// and FIFOs have no offsets).
SaveResult writeFileBytes(int fd, std::string_view bytes, off_t offset = -1) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (const int fault = injected(SaveStep::Write))
      return SaveResult::failed(SaveStep::Write, fault);
    const char* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n = offset < 0 ? ::write(fd, from, left)
                                 : ::pwrite(fd, from, left, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SaveResult::failed(SaveStep::Write, errno);
    if (n == 0) return SaveResult::failed(SaveStep::Write, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  return kDone;
}

SaveResult flush(int fd) {
  if (const int fault = injected(SaveStep::Fsync))
    return SaveResult::failed(SaveStep::Fsync, fault);
  return stepResult(SaveStep::Fsync, ::fsync(fd) != 0, 0);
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

// Calls `make` (which gives back 0 or an error number) with fresh names beside `path` until one
// is not taken; its last error number, with the name in `tempPath` (cleared on failure).
template <typename Make>
int underTempName(const std::string& path, std::string& tempPath, Make make) {
  int err = EEXIST;
  for (int i = 0; i < kNameAttempts && err == EEXIST; ++i) {
    tempPath = path + kSaveTempMarker + randomSuffix();
    err = make(tempPath);
    if (err == 0) return 0;
  }
  tempPath.clear();
  return err;
}

// Gives the unnamed file `fd` the name `path`: through /proc, which needs no privilege, or
// without /proc through AT_EMPTY_PATH, which may need CAP_DAC_READ_SEARCH. 0 or an error number.
int linkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// The new file is already in place here; only an I/O error casts doubt on it lasting. A
// file system that cannot flush directories (EINVAL) or a directory we may not read leaves
// nothing more to do, and the save stands.
SaveResult syncDirectory(const std::string& dir) {
  const auto result = [](int err) {
    return err == 0 || err == EINVAL || err == EACCES ? kDone
                                                      : SaveResult::failed(SaveStep::DirSync, err);
  };
  if (const int fault = injected(SaveStep::DirSync)) return result(fault);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return result(errno);
  const int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return result(err);
}

// How a replacing save ended. NotPossible: the new file could not be made the old one's equal,
// or the old one cannot be renamed over (a mount point); nothing is left behind, and the file may
// be written in place instead. NoUnnamedFiles: the file system cannot make a file without a name,
// or give it one; a named new file may be tried. Each but Done carries the failure.
enum class Replaced { Done, Failed, NotPossible, NoUnnamedFiles };
struct Replacing {
  Replaced how = Replaced::Done;
  SaveResult result;
};

Replacing replacing(Replaced how, SaveResult result) {
  return {result.ok() ? Replaced::Done : how, result};
}

// The new file must end up with the old one's owner and group: a file of someone else's (or of a
// group we are not in) must stay theirs, and a set-group-ID directory gives a new file its own
// group, which may open it to people the old file was closed to.
SaveResult takeOwner(int fd, const struct stat& old) {
  if (const int fault = injected(SaveStep::Owner))
    return SaveResult::failed(SaveStep::Owner, fault);
  struct stat now {};
  if (::fstat(fd, &now) != 0) return SaveResult::failed(SaveStep::Owner, errno);
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return kDone;
  constexpr uid_t kKeepUid = static_cast<uid_t>(-1);
  constexpr gid_t kKeepGid = static_cast<gid_t>(-1);
  return stepResult(SaveStep::Owner,
                    ::fchown(fd, now.st_uid == old.st_uid ? kKeepUid : old.st_uid,
                             now.st_gid == old.st_gid ? kKeepGid : old.st_gid) != 0,
                    0);
}

// The old file's chattr flags on the new one, all of them: some file systems take the call and
// drop a flag they do not keep, which only reading them back shows.
SaveResult takeInodeFlags(int fd, unsigned flags) {
  if (flags == 0) return kDone;
  unsigned kept = 0;
  if (const int err = giveInodeFlags(fd, flags, kept); err != 0) {
    return SaveResult::failed(SaveStep::Flags, err);
  }
  if (injected(SaveStep::Flags) != 0) kept &= ~(flags & (~flags + 1));  // the lowest one dropped
  return (kept & flags) == flags ? kDone : SaveResult::failed(SaveStep::Flags, EOPNOTSUPP);
}

// The ACL goes in with the other attributes; the mode after it, whose group bits are the ACL's
// mask, so the owning group keeps its own rights.
SaveResult takeAttributes(int fd, const ChainEnd& old) {
  if (const int fault = injected(SaveStep::Attributes)) {
    return SaveResult::failed(SaveStep::Attributes, fault);
  }
  if (const int err = copyExtendedAttributes(old.path, fd); err != 0) {
    return SaveResult::failed(SaveStep::Attributes, err);
  }
  return stepResult(SaveStep::Attributes, ::fchmod(fd, old.st.st_mode & 07777) != 0, 0);
}

// Fills the new file and makes it the old one's equal. The owner first, since a change of owner
// clears set-ID bits and file capabilities; the old file's chattr flags before the writes (some,
// such as no copy-on-write, take only on an empty file); the attributes and the mode after the
// writes, which would clear them again.
Replacing fill(int fd, const ChainEnd& target, unsigned inodeFlags, const std::string& bytes) {
  if (target.exists) {
    if (const SaveResult r = takeOwner(fd, target.st); !r) return {Replaced::NotPossible, r};
  }
  if (const SaveResult r = takeInodeFlags(fd, inodeFlags); !r) return {Replaced::NotPossible, r};
  if (const SaveResult r = writeFileBytes(fd, bytes); !r) return {Replaced::Failed, r};
  if (target.exists) {
    if (const SaveResult r = takeAttributes(fd, target); !r) return {Replaced::NotPossible, r};
  }
  return replacing(Replaced::Failed, flush(fd));
}

bool unnamedUnsupported(int err) {
  // EISDIR: a kernel that does not know O_TMPFILE takes it as O_DIRECTORY.
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Where the new content goes before it takes the old file's place.
struct NewFile {
  int fd = -1;
  std::string tempPath;  // its name beside the target, while it has one

  SaveResult close() {
    const SaveResult r = closeFile(fd);
    fd = -1;
    return r;
  }
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
  }
};

// Gives the unnamed new file a name: the target's own when there is none yet, else a temporary
// one beside it. 0 or the error number.
int nameUnnamed(NewFile& file, const ChainEnd& target) {
  if (const int fault = injected(SaveStep::Link)) return fault;
  if (!target.exists) {
    const int err = linkUnnamed(file.fd, target.path);
    if (err != EEXIST) return err;
  }
  return underTempName(target.path, file.tempPath,
                       [&](const std::string& p) { return linkUnnamed(file.fd, p); });
}

// Puts the filled file in place: renamed over the target, which is always either its complete old
// self or the complete new content. A file made unnamed gets a name only here, so that a save
// killed before has left nothing behind; a new "config" needs no temporary name at all.
Replacing putInPlace(NewFile& file, const ChainEnd& target, bool unnamed) {
  if (unnamed) {
    // No /proc, and no privilege for AT_EMPTY_PATH, or no hard links on this file system.
    if (const int err = nameUnnamed(file, target); err != 0) {
      const bool another = err == ENOENT || err == EPERM;
      return {another ? Replaced::NoUnnamedFiles : Replaced::Failed,
              SaveResult::failed(SaveStep::Link, err)};
    }
  }
  if (const SaveResult r = file.close(); !r) return {Replaced::Failed, r};
  if (!file.tempPath.empty()) {
    int err = injected(SaveStep::Rename);
    if (err == 0 && ::rename(file.tempPath.c_str(), target.path.c_str()) != 0) err = errno;
    if (err != 0) {
      const bool inPlace = err == EBUSY || err == EXDEV;
      return {inPlace ? Replaced::NotPossible : Replaced::Failed,
              SaveResult::failed(SaveStep::Rename, err)};
    }
    file.tempPath.clear();
  }
  return replacing(Replaced::Failed, syncDirectory(dirOf(target.path)));
}

// Writes a new file beside the target and puts it in the target's place: unnamed (O_TMPFILE)
// until then where the file system allows it, else named from the start.
Replacing replaceSafely(const ChainEnd& target, unsigned inodeFlags, const std::string& bytes,
                        bool unnamed) {
  // The final mode is set once the file is full; until then nobody else may open it.
  const mode_t mode = target.exists ? 0600 : 0644;
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  NewFile file;
  int err = injected(SaveStep::Create);
  if (err != 0) {
    file.fd = -1;
  } else if (unnamed) {
    file.fd = ::open(dirOf(target.path).c_str(), O_TMPFILE | kFlags, mode);
    if (file.fd < 0) err = errno;
  } else {
    err = underTempName(target.path, file.tempPath, [&](const std::string& p) {
      file.fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | kFlags, mode);
      return file.fd >= 0 ? 0 : errno;
    });
  }
  if (file.fd < 0) {
    return {unnamed && unnamedUnsupported(err) ? Replaced::NoUnnamedFiles : Replaced::Failed,
            SaveResult::failed(SaveStep::Create, err)};
  }
  const Replacing filled = fill(file.fd, target, inodeFlags, bytes);
  return filled.how == Replaced::Done ? putInPlace(file, target, unnamed) : filled;
}

// The file's holes in [0, end) filled with zeros, which they read as already: afterwards no
// write there needs new room.
SaveResult fillHoles(int fd, off_t end) {
  static constexpr std::array<char, 4096> kZeros{};
  for (off_t pos = 0; pos < end;) {
    const off_t hole = ::lseek(fd, pos, SEEK_HOLE);
    if (hole < 0) return errno == ENXIO ? kDone : SaveResult::failed(SaveStep::Reserve, errno);
    if (hole >= end) return kDone;
    off_t data = ::lseek(fd, hole, SEEK_DATA);
    if (data < 0) {
      if (errno != ENXIO) return SaveResult::failed(SaveStep::Reserve, errno);
      data = end;  // a hole up to the end of the file
    }
    for (pos = hole; pos < std::min(data, end);) {
      const auto n =
          static_cast<std::size_t>(std::min<off_t>(std::min(data, end) - pos, kZeros.size()));
      if (const SaveResult r = writeFileBytes(fd, {kZeros.data(), n}, pos); !r) return r;
      pos += static_cast<off_t>(n);
    }
  }
  return kDone;
}

enum class Reserved { No, ByAllocation, ByExtending };
struct Reserving {
  Reserved how = Reserved::No;
  SaveResult result;
};

// Makes room for the new content before any old byte changes, so a full disk cannot leave the file
// cut short. Where the file system cannot reserve room (EOPNOTSUPP), the room comes from writing:
// the holes of the old part filled with zeros and the bytes beyond the old end written first,
// after which only overwrites of allocated bytes remain; a failure there cuts the file back to its
// old length. No: the old file is as it was.
Reserving reserveRoom(int fd, off_t oldSize, const std::string& bytes) {
  const auto newSize = static_cast<off_t>(bytes.size());
  int err = injected(SaveStep::Reserve);
  if (err == 0) {
    while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) != 0 && (err = errno) == EINTR) {
    }
  }
  if (err == 0) return {Reserved::ByAllocation, kDone};
  if (err != EOPNOTSUPP && err != ENOSYS)
    return {Reserved::No, SaveResult::failed(SaveStep::Reserve, err)};
  SaveResult r = fillHoles(fd, std::min(oldSize, newSize));
  if (r && newSize > oldSize) {
    r = writeFileBytes(fd, std::string_view(bytes).substr(static_cast<std::size_t>(oldSize)),
                       oldSize);
  }
  if (r) return {Reserved::ByExtending, kDone};
  (void)!::ftruncate(fd, oldSize);
  return {Reserved::No, r};
}

// A regular file rewritten without ever being cut short: room first, then the new bytes over the
// old ones, a flush, and only then the cut to the new length. Until the cut, the bytes past the
// new content are old ones after thirteen complete lines, which the load never reads.
SaveResult rewriteRegular(int fd, const std::string& bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SaveResult::failed(SaveStep::Create, errno);
  const off_t oldSize = st.st_size;
  const auto newSize = static_cast<off_t>(bytes.size());
  const Reserving room = reserveRoom(fd, oldSize, bytes);
  if (room.how == Reserved::No) return room.result;
  const std::size_t overwrite = room.how == Reserved::ByExtending
                                    ? static_cast<std::size_t>(std::min(oldSize, newSize))
                                    : bytes.size();
  if (SaveResult r = writeFileBytes(fd, std::string_view(bytes).substr(0, overwrite), 0); !r)
    return r;
  if (SaveResult r = flush(fd); !r) return r;
  if (newSize >= oldSize) return kDone;
  const int fault = injected(SaveStep::Truncate);
  if (SaveResult r =
          stepResult(SaveStep::Truncate, fault == 0 && ::ftruncate(fd, newSize) != 0, fault);
      !r)
    return r;
  return flush(fd);
}

// Rewrites the target itself, for files that cannot be replaced: the link count, the file type,
// the directory's permissions, a property the new file could not take or a mount forbid it.
SaveResult writeInPlace(const ChainEnd& target, const std::string& bytes) {
  if (const int fault = injected(SaveStep::Create))
    return SaveResult::failed(SaveStep::Create, fault);
  // O_NONBLOCK: a FIFO without a reader fails instead of hanging the save. O_NOFOLLOW: the end of
  // the chain, as it was checked.
  const int fd =
      ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SaveResult::failed(SaveStep::Create, errno);
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat st {};
  SaveResult r = kDone;
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::fstat(fd, &st) != 0) {
    r = SaveResult::failed(SaveStep::Create, errno);
  } else {
    // Devices have no length and need not support fsync; their writes are judged by write and
    // close alone. A regular file is marked for the readers, who read it again after (the mark
    // goes with the close).
    if (S_ISREG(st.st_mode)) markRewriting(fd);
    r = S_ISREG(st.st_mode) ? rewriteRegular(fd, bytes) : writeFileBytes(fd, bytes);
  }
  const SaveResult closed = closeFile(fd);
  return r ? closed : r;
}

// The right to write the file itself, which a rename over it would not ask for.
SaveResult mayWrite(const ChainEnd& target) {
  if (S_ISDIR(target.st.st_mode)) return SaveResult::failed(SaveStep::Access, EISDIR);
  return stepResult(SaveStep::Access,
                    ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0, 0);
}

}  // namespace

void setSaveFaultHook(SaveFaultHook hook) {
  gFaultHook = hook;
}

SaveResult saveMayBegin(const std::string& path) {
  ChainEnd target;
  if (const int err = followSymlinks(path, target); err != 0) {
    return SaveResult::failed(SaveStep::Follow, err);
  }
  if (target.exists) return mayWrite(target);
  // A missing file is made in its directory.
  return stepResult(SaveStep::Create,
                    ::faccessat(AT_FDCWD, dirOf(target.path).c_str(), W_OK | X_OK, AT_EACCESS) != 0,
                    0);
}

SaveResult saveConfig(const ConfigRecord& record, const std::string& path) {
  ChainEnd target;
  if (const int err = followSymlinks(path, target); err != 0) {
    return SaveResult::failed(SaveStep::Follow, err);
  }
  return saveConfigAt(record, target);
}

SaveResult saveConfigAt(const ConfigRecord& record, const ChainEnd& target) {
  std::string bytes;
  try {
    bytes = formatConfigBytes(record);
  } catch (const std::bad_alloc&) {
    return SaveResult::failed(SaveStep::Create, ENOMEM);
  }
  removeLeftoverTempFiles(target.path);
  // Only a regular file is opened for its flags: opening a device may act on it. The flags of a
  // file that cannot be read are not known, and cannot be kept.
  unsigned inodeFlags = 0;
  if (target.exists && S_ISREG(target.st.st_mode) && !readUserInodeFlags(target.path, inodeFlags))
    inodeFlags = 0;
  const auto replace = [&] {
    const Replacing r = replaceSafely(target, inodeFlags, bytes, true);
    return r.how == Replaced::NoUnnamedFiles ? replaceSafely(target, inodeFlags, bytes, false) : r;
  };
  if (!target.exists) return replace().result;
  if (const SaveResult r = mayWrite(target); !r) return r;
  const bool replaceable =
      S_ISREG(target.st.st_mode) && target.st.st_nlink == 1 &&
      ::faccessat(AT_FDCWD, dirOf(target.path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  if (replaceable) {
    const Replacing r = replace();
    if (r.how != Replaced::NotPossible) return r.result;
  }
  return writeInPlace(target, bytes);
}

}  // namespace setup
