#pragma once
// What a load met on its way through the file, for the modes that tell a script how the form
// would read it. The form never asks for one: its load stays silent.

namespace setup {

struct LoadReport {
  // The file itself.
  bool missing = false;     // there is no file: the form starts with every value empty
  int openError = 0;        // errno when it exists but cannot be opened; 0 when it was opened
  bool notRegular = false;  // a directory, device or FIFO, which the form takes as no file
  int readError = 0;        // errno of a read that failed, ending the load at readErrorLine
  int readErrorLine = 0;

  // The lines, as far as the load read them (at most 13; lines are numbered from 1).
  int lines = 0;       // lines that ended, by a line end or by the end of the data
  int crLfEnds = 0;    // ended by CR LF, as the save writes them
  int crOnlyEnds = 0;  // ended by a CR alone
  int firstCrOnlyLine = 0;
  int lfBytes = 0;               // LF bytes kept inside values (an LF never ends a line)
  int lfEndedValues = 0;         // values whose last byte is an LF: saved, a CR after it is kept
  int firstLfEndedLine = 0;      // and the line runs on, so they do not read back
  int firstNulLine = 0;          // the first line that held a NUL byte (dropped)
  bool unendedLastLine = false;  // the data ended inside a line
  int ctrlZLine = 0;             // the line in which a Ctrl-Z ended the data
  bool textAfterEnd = false;     // bytes after that Ctrl-Z, or after the end of line 13
  int overlongLine = 0;          // the line whose read failed: too long, or out of memory

  // A file that is there but cannot be read to the end of its data. (The form takes it as it takes
  // a missing file, or keeps what it read before the failure.)
  bool cannotBeRead() const { return openError != 0 || notRegular || readError != 0; }

  bool operator==(const LoadReport&) const = default;
};

}  // namespace setup
