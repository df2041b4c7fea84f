#pragma once
// The steps of a save, and a seam for tests to make any one of them fail as the system would.

enum class SaveStep {
  Create,   // create the new file (or open the old one when it is written in place)
  Write,    // each write of the file's bytes
  Fsync,    // flush the file to disk
  Close,    // close the file
  Rename,   // put the new file in place of the old one
  DirSync,  // flush the directory that holds the file
};

// Called before each step; a non-zero errno makes that step fail with it. A failed close still
// releases the file.
using SaveFaultHook = int (*)(SaveStep step);

// Installs `hook` (nullptr: none) for the saves that follow.
void setSaveFaultHook(SaveFaultHook hook);

// Name of the new file a save writes before putting it in place of "config":
// "<name of the file replaced><kSaveTempMarker><16 random hex digits>", in the same directory.
// Only a process killed during its save leaves one behind.
inline constexpr const char* kSaveTempMarker = ".tmp-";
