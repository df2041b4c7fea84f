#pragma once
// Loading and saving the configuration file: "config" in the current directory unless the
// command line names another.

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "setup/config/config_format.h"
#include "setup/config/config_load_report.h"
#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"

namespace setup {

inline constexpr const char* kConfigFileName = "config";

// How the load (and the lock, which loads from the file it holds) opens the file at the end of
// the chain. O_NONBLOCK: opening a FIFO must not wait for a writer. O_NOFOLLOW: the end of the
// chain, as it was checked.
inline constexpr int kLoadOpenFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// Fills `record` from the file at `path`. Never fails: whatever goes wrong ends the load silently
// and keeps the values read so far. Anything but a regular file counts as a file that cannot be
// opened, and so does a symlink that the save would not follow (see followSymlinks); the file is
// always closed again before the return. A `report` is told what the load met; the values are
// the same without one.
void loadConfig(ConfigRecord& record, const std::string& path = kConfigFileName,
                LoadReport* report = nullptr, LineEnds ends = LineEnds::AsTheForm);

// The same load from the file open as `fd` (which stays open), read from its start.
void loadConfigFrom(int fd, ConfigRecord& record, LoadReport* report = nullptr,
                    LineEnds ends = LineEnds::AsTheForm);
// The same, where the caller has just had the file's status `st` (fstat of `fd`).
void loadConfigFrom(int fd, const struct stat& st, ConfigRecord& record, LoadReport* report,
                    LineEnds ends = LineEnds::AsTheForm);

// Writes `record` to the file at `path`, its new file made in the same directory; true when the
// file is complete on disk, else the step that failed and its error number. The new content goes
// to a new file, unnamed until just before it is renamed over the old one, so a failure or a kill
// leaves the old file as it was and nothing beside it; it first takes the old file's owner, group,
// chattr flags, extended attributes (the ACL among them) and mode. A symlink stays a link to its
// replaced target; a link planted by someone else in a shared sticky directory is not followed
// and fails the save. Files that cannot be replaced that way but may be written (several hard
// links, not a regular file, a directory closed to new files, a property the new file could not
// take, a mount onto "config") are rewritten in place, with the room for the new length taken
// before any old byte changes. A file the caller may not write fails the save before anything is
// touched. The caller holds the lock (config_lock.h) when others may use the file.
SaveResult saveConfig(const ConfigRecord& record, const std::string& path = kConfigFileName);

struct ChainEnd;
// The same save to the file at the end of a chain already followed (the writers' lock has).
SaveResult saveConfigAt(const ConfigRecord& record, const ChainEnd& target);

// What a save of `path` would meet before it writes: the symlinks it follows and the right to
// write the file, or to make it in its directory. A dry run answers with it as the save would.
SaveResult saveMayBegin(const std::string& path = kConfigFileName);

}  // namespace setup
