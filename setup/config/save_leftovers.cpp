#include "setup/config/save_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "setup/config/config_save_steps.h"
#include "setup/config/symlink_chain.h"

namespace setup {

namespace {

constexpr std::size_t kSuffixDigits = 16;

std::string baseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool isSaveTempName(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + kSaveTempMarker;
  if (name.size() != prefix.size() + kSuffixDigits || !name.starts_with(prefix)) return false;
  for (char c : std::string_view(name).substr(prefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

void removeLeftoverTempFiles(const std::string& path) {
  const std::string fileName = baseOf(path);
  const int dirFd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!isSaveTempName(name, fileName)) continue;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
  }
  ::closedir(dir);  // closes dirFd too
}

}  // namespace setup
