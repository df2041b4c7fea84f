/*
 * Makes a uniquely named directory and deletes the whole tree when the object goes, unless
 * creation failed and path_ stayed empty.
 */
#include "testkit/scratch_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace testkit {

ScratchDir::ScratchDir(mode_t mode, bool inMemory) {
  std::error_code ec;
  const char* base = std::getenv("TMPDIR");
  if (inMemory && std::filesystem::is_directory("/dev/shm", ec)) base = "/dev/shm";
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/setup-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return;
  ::chmod(pattern.c_str(), mode);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // A directory is opened up before the iterator descends into it, so its contents can be
    // listed; links are passed over, as chmod would change their target.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testkit
