#pragma once
// An exclusive lock on the configuration file, held by a script's read, change and save so that
// two of them on the same file never lose each other's values. The form takes none.

#include <sys/types.h>

#include <string>

namespace setup {

class ConfigLock {
 public:
  ConfigLock() = default;
  ConfigLock(const ConfigLock&) = delete;
  ConfigLock& operator=(const ConfigLock&) = delete;
  // Releases the lock; an empty file made only to hold it is removed again.
  ~ConfigLock();

  // Waits for the lock on the file `path` names (at the end of its symlinks). The save replaces
  // that file by a new one, so a lock taken on a file that was replaced while waiting is let go
  // and taken again on the new one. A missing file is made, empty, to hold the lock. False with
  // errno set when the file cannot be opened or locked.
  bool acquire(const std::string& path);

 private:
  int fd_ = -1;
  std::string madePath_;  // the empty file made to hold the lock, if any
  dev_t madeDev_ = 0;
  ino_t madeIno_ = 0;
};

}  // namespace setup
