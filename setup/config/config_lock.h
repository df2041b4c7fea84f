#pragma once
// The lock that keeps the file's writers from meeting, and the reads that need none.
//
// Writers (--set, the form's save at Esc, the line mode's .save) take a flock on a lock file
// beside the file, "<name>.lock", opened for reading and writing. It is made with the file's
// owner and group and read and write for exactly the classes that may write the file, so nobody
// who may not write the file can open it, hold the lock and make anyone wait. The holder removes
// it before it lets go; a writer that waited on a lock file since removed or replaced looks again
// (one left by a killed writer is taken over). Where no lock file can be made (a directory closed
// to new files), the writer locks the file itself, which a reader can hold too; the wait is
// bounded all the same.
//
// Readers take no lock a stranger could hold: they read the file, then check it is the file
// they began with, unchanged, and that no writer was rewriting it in place meanwhile (a save that
// cannot replace the file marks it with a write lock, which only a writer of the file can take).
// A save that replaces the file is seen whole or not at all. So no reader waits for anyone but a
// writer rewriting in place, and none can be starved by writers.

#include <sys/stat.h>

#include <functional>
#include <string>

#include "setup/config/config_load_report.h"
#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"
#include "setup/config/symlink_chain.h"

namespace setup {

// How a wait for the lock goes, for each mode to say in its own place.
struct LockWait {
  static constexpr int kDefaultSeconds = 60;
  int seconds = kDefaultSeconds;  // then it gives up (SaveStep::Lock, ETIMEDOUT); 0: no wait
  // Told once, after about a second of waiting (or at once when giving up sooner): "waiting
  // for the lock held by process 4711 (root)".
  std::function<void(const std::string&)> waiting;
  // Asked while it waits: true ends the wait (SaveStep::Lock, EINTR), a signal having come.
  std::function<bool()> stop;
};

// The lock file of the file at the end of `end`'s chain: "<its path>.lock".
std::string lockFilePath(const ChainEnd& end);

// A writer's hold on the file `path` names (at the end of its symlinks), from acquire to its
// end: the load and the save go through the file the lock resolved.
class ConfigLock {
 public:
  ConfigLock() = default;
  ConfigLock(const ConfigLock&) = delete;
  ConfigLock& operator=(const ConfigLock&) = delete;
  ~ConfigLock();

  // Waits for the lock as `wait` says. The step that failed and its error number when it
  // cannot be had: a missing directory as the save would meet it (SaveStep::Directory).
  SaveResult acquire(const std::string& path, const LockWait& wait = {});

  // Loads the file as loadConfig would (a missing one as empty, with report.missing).
  void load(ConfigRecord& record, LoadReport* report = nullptr) const;
  // Saves `record` to the file the lock resolved, as saveConfig does.
  SaveResult save(const ConfigRecord& record) const;
  // What the save would meet before it writes (a dry run's answer).
  SaveResult saveMayBegin() const;

 private:
  int fd_ = -1;           // the lock file, or the file itself where no lock file can be made
  std::string lockPath_;  // the lock file's name, removed at the end; "" for the file's own lock
  ChainEnd end_;
};

// What a reader gets: the values and the load's report of one whole state of the file.
struct LockedLoad {
  ConfigRecord record;
  LoadReport report;
  SaveResult lock;  // when it failed, nothing was read
};

// Reads the file without a lock, again until the read is of one state of it. Waits (as `wait`
// says) only while a writer rewrites the file in place.
LockedLoad loadConfigLocked(const std::string& path, const LockWait& wait = {});

// The load of an editing session, the form's or the line mode's: where the file cannot be read
// whole, it is read as it is.
ConfigRecord loadConfigForEditing(const std::string& path, const LockWait& wait = {});

// Marks the file open as `fd` (for writing) as being rewritten in place, for the readers to wait
// for; false where a reader holds a lock on it (the rewrite goes on unmarked, and the readers'
// check of the file's times and length is left to see it).
bool markRewriting(int fd);

}  // namespace setup
