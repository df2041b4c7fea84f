#pragma once
// The steps of a save, and a seam for tests to make any one of them fail as the system would.

namespace setup {

enum class SaveStep {
  Create,      // create the new file (or open the old one when it is written in place)
  Owner,       // give the new file the old one's owner and group where they differ
  Reserve,     // in place: reserve the room for the new length before any old byte changes
  Write,       // each write of the file's bytes
  Attributes,  // give the new file the old one's extended attributes (its ACL too) and mode
  Fsync,       // each flush of the file to disk
  Truncate,    // in place: cut the file to its new length
  Link,        // give the unnamed new file its name
  Close,       // close the file
  Rename,      // put the new file in place of the old one
  DirSync,     // flush the directory that holds the file
};

// Called before each step; a non-zero errno makes that step fail with it. A failed close still
// releases the file.
using SaveFaultHook = int (*)(SaveStep step);

// Installs `hook` (nullptr: none) for the saves that follow.
void setSaveFaultHook(SaveFaultHook hook);

// Name the new file takes beside the file it replaces, just before the rename (from its creation
// where the file system cannot make unnamed files):
// "<name of the file replaced><kSaveTempMarker><16 random hex digits>".
inline constexpr const char* kSaveTempMarker = ".tmp-";

}  // namespace setup
