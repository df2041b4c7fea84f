#pragma once
// The lock on the configuration file that every reader and writer takes, the form's load and save
// included: readers share it, so that they see the old file or the new one and never a mix;
// writers hold it alone, so that no two saves meet and none saves over another's change.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "setup/config/config_load_report.h"
#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"

namespace setup {

enum class LockKind { Shared, Exclusive };

struct ChainEnd;

class ConfigLock {
 public:
  ConfigLock() = default;
  ConfigLock(const ConfigLock&) = delete;
  ConfigLock& operator=(const ConfigLock&) = delete;
  ~ConfigLock();

  // Waits for the lock on the file `path` names (at the end of its symlinks), after the same
  // lock on the directory that holds it. A save replaces the
  // file by a new one, so a lock taken on a file that was replaced while waiting is let go and
  // taken again on the new one. A missing file needs no lock of its own (it appears whole or not
  // at all), so nothing is made before the save itself. A writer opens a file it may not read for
  // writing, to lock it. The step that failed and its error number when the lock cannot be had.
  SaveResult acquire(const std::string& path, LockKind kind);

  // Loads the locked file as loadConfig would (a missing one as empty, with report.missing).
  void load(ConfigRecord& record, LoadReport* report = nullptr) const;

 private:
  SaveResult lockDirectory(const std::string& path, LockKind kind, ChainEnd& end);
  void removeMadeFile();

  int fd_ = -1;        // the file locked
  struct stat st_ {};  // its status once locked, which the load then needs not ask again
  int dirFd_ = -1;     // its directory, locked first
  bool missing_ = false;
  // Where a writer cannot open the directory to lock it, an empty file is made to hold the lock
  // of a missing file, and removed again if nothing was saved.
  std::string madePath_;
  dev_t madeDev_ = 0;
  ino_t madeIno_ = 0;
};

// What a reader gets: the values and the load's report, read under the shared lock.
struct LockedLoad {
  ConfigRecord record;
  LoadReport report;
  SaveResult lock;  // when it failed, nothing was read
};

LockedLoad loadConfigLocked(const std::string& path);

// The load of an editing session, the form's or the line mode's: under the shared lock for the
// read alone, not while the operator types; where no lock can be had at all, the file is read as
// it is.
ConfigRecord loadConfigForEditing(const std::string& path);

}  // namespace setup
