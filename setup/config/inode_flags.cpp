#include "setup/config/inode_flags.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace setup {

namespace {

// What an owner may set without CAP_LINUX_IMMUTABLE, and what a file that is written once and
// renamed keeps its meaning with. Append-only and immutable files cannot be replaced at all.
constexpr unsigned kUserFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL |
                                FS_NOCOMP_FL | FS_NOCOW_FL | FS_SECRM_FL | FS_UNRM_FL |
                                FS_NOTAIL_FL;

// A file system that keeps no such flags answers with one of these.
bool noFlagsHere(int err) {
  return err == ENOTTY || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

}  // namespace

bool readUserInodeFlags(const std::string& path, unsigned& flags) {
  flags = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  int got = 0;
  const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &got) == 0 || noFlagsHere(errno);
  if (ok) flags = static_cast<unsigned>(got) & kUserFlags;
  ::close(fd);
  return ok;
}

int giveInodeFlags(int fd, unsigned flags, unsigned& kept) {
  kept = 0;
  int now = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &now) != 0) return errno;
  int wanted = now | static_cast<int>(flags);
  if (wanted != now && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) return errno;
  int after = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &after) != 0) return errno;
  kept = static_cast<unsigned>(after);
  return 0;
}

}  // namespace setup
