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
// 0: the form would accept every field and write the file back byte for byte; 1: findings.
int runCheck(const std::string& file, int waitSeconds = LockWait::kDefaultSeconds);
// The value of line `line` as the form shows it, in UTF-8, and a newline.
int runGet(const std::string& file, int line, int waitSeconds = LockWait::kDefaultSeconds);
// All thirteen values as one JSON object, in file order.
int runPrint(const std::string& file, int waitSeconds = LockWait::kDefaultSeconds);
// How --set runs: `dryRun` does all but the write (a reader: it takes no lock), `printAfter`
// then writes the values after it.
struct SetRun {
  bool dryRun = false;
  bool printAfter = false;
  int waitSeconds = LockWait::kDefaultSeconds;
};

// Stores the values, all or none, under the writers' lock; writes "changed" or "unchanged", and
// with `printAfter` the values then held as --print writes them. A file whose save would change
// more than the values set is refused, each reason on standard error.
int runSet(const std::string& file, const std::vector<Assignment>& assignments,
           const SetRun& how = {});

}  // namespace setup
