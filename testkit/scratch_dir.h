#pragma once
// A fresh directory for one test, run or benchmark, removed with everything in it at the end.

#include <sys/types.h>

#include <string>

namespace testkit {

class ScratchDir {
 public:
  // Made in $TMPDIR (else /tmp) with mode `mode`; path() is empty when it cannot be made.
  // `inMemory`: on the tmpfs at /dev/shm where there is one (holes in files there cost nothing).
  explicit ScratchDir(mode_t mode = 0700, bool inMemory = false);
  // Gives back any permission a test took away, so that everything can be removed.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace testkit
