#pragma once
// Loading and saving the file "config" in a directory (the current one in production).

#include <string>

#include "setup/config_record.h"

inline constexpr const char* kConfigFileName = "config";

// Fills `record` from `dir`/config. Never fails: whatever goes wrong ends the load silently and
// keeps the values read so far. Anything but a regular file counts as a file that cannot be
// opened; the file is always closed again before the return.
void loadConfig(ConfigRecord& record, const std::string& dir = ".");

// Writes `record` to `dir`/config; true when the file is complete on disk. The new content goes to
// a new file that is renamed over the old one, so a failure leaves the old file as it was; a
// symlink stays a link to its replaced target. Files that cannot be replaced that way but may be
// written (several hard links, not a regular file, a directory closed to new files, an owner or
// group the new file could not be given) are rewritten in place. A file the caller may not write
// fails the save before anything is touched.
bool saveConfig(const ConfigRecord& record, const std::string& dir = ".");
