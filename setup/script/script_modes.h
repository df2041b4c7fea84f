#pragma once
// The modes for scripts, which need no terminal: --check, --get, --print and --set. Each writes
// its answer to standard output, its findings or refusals to standard error, one line each
// beginning "setup: FILE: ", and gives back the exit status.

#include <string>
#include <vector>

#include "setup/config/config_lock.h"
#include "setup/script/command_line.h"

namespace setup {

// Each waits at most `waitSeconds` for a writer rewriting the file in place (--set: for the
// writers' lock), saying so on standard error after about a second.
// Each file in turn, each finding told with its file's name. 0: for every file the form would
// accept every field and write it back byte for byte; 1: findings, or a file that cannot be read.
int runCheck(const std::vector<std::string>& files, int waitSeconds = LockWait::kDefaultSeconds);
// The value of line `line` as the form shows it, in UTF-8, and a newline.
int runGet(const std::string& file, int line, int waitSeconds = LockWait::kDefaultSeconds);
// All thirteen values as one JSON object, in file order.
int runPrint(const std::string& file, int waitSeconds = LockWait::kDefaultSeconds);
// For each file, one line of JSON: "path" (as given), "exists" (false for a file not there yet,
// whose values read as empty), "values" (as runPrint gives them; null for a file that cannot be
// read, which also says why on standard error and makes the status 1) and "findings" (--check's,
// none for a file not there).
int runPrintEach(const std::vector<std::string>& files,
                 int waitSeconds = LockWait::kDefaultSeconds);
// How --set runs: `dryRun` does all but the write (a reader: it takes no lock), `printAfter` then
// writes the values after it, `rewrite` writes the whole file anew from what the form loaded where
// the save would lose bytes, `json` gives the answer as one line of JSON.
struct SetRun {
  bool dryRun = false;
  bool printAfter = false;
  bool rewrite = false;
  bool json = false;
  int waitSeconds = LockWait::kDefaultSeconds;
};

// Stores the values, all or none, under the writers' lock; writes "changed" or "unchanged", and
// with `printAfter` the values then held as --print writes them. A file whose save would change
// more than the values set is refused, each reason on standard error; with `rewrite` it is written
// anew, each loss told ("rewritten: ...").
//
// With `json`, the answer is one line: {"path", "exists", "changed", "rewritten": [the losses],
// "before": {values}, "after": {values}}.
int runSet(const std::string& file, const std::vector<Assignment>& assignments,
           const SetRun& how = {});

}  // namespace setup
