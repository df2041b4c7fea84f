#pragma once
// The steps of a save and of the lock around it, the value a failed one gives back, and a seam
// for tests to make any one of them fail as the system would.

#include <cerrno>

namespace setup {

enum class SaveStep {
  // The lock, and what a save checks before it writes.
  Follow,     // follow the symlinks to the file at the end of the chain
  Open,       // open that file, to lock and read it
  Directory,  // open the file's directory, to lock it while the file is missing
  Lock,       // wait for the lock
  Access,     // the right to write the file (and that it is no directory)
  // The save itself.
  Create,      // create the new file (or open the old one when it is written in place)
  Owner,       // give the new file the old one's owner and group where they differ
  Flags,       // read back the chattr flags given to the new file: a fault drops one of them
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

// How a save or a lock ended: true, or the step that failed and its error number, taken when it
// failed (never errno read later, after clean-ups and fallbacks have run).
struct SaveResult {
  SaveStep step = SaveStep::Follow;
  int err = 0;

  static SaveResult failed(SaveStep at, int error) { return {at, error != 0 ? error : EIO}; }
  bool ok() const { return err == 0; }
  explicit operator bool() const { return ok(); }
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
