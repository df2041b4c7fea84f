#include "setup/config/symlink_chain.h"

#include <unistd.h>

#include <cerrno>

namespace setup {

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string dirOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The link's text in `text`: 0, or the error number (ENOENT for an empty link).
int readLink(const std::string& path, std::string& text) {
  text.assign(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < text.size()) {
      text.resize(static_cast<std::size_t>(n));
      return n == 0 ? ENOENT : 0;
    }
    text.resize(text.size() * 2);
  }
}

// A link planted in a directory that everyone may write to, by someone who owns neither the
// directory nor us, could point our save at any file of ours. The kernel refuses to follow such
// links when fs.protected_symlinks is on; the links we follow ourselves never meet that check.
bool mayFollow(const std::string& linkPath, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat dir {};
  if (::stat(dirOf(linkPath).c_str(), &dir) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (dir.st_mode & kShared) != kShared || dir.st_uid == link.st_uid;
}

}  // namespace

int followSymlinks(std::string path, ChainEnd& out) {
  constexpr int kMaxLinks = 40;  // as the kernel allows
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    if (baseOf(path).empty()) return EISDIR;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      out.path = path;
      out.exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      out.path = path;
      out.exists = true;
      out.st = st;
      return 0;
    }
    if (!mayFollow(path, st)) return EACCES;
    std::string link;
    if (const int err = readLink(path, link); err != 0) return err;
    path = link.front() == '/' ? link : joinPath(dirOf(path), link);
  }
  return ELOOP;
}

}  // namespace setup
