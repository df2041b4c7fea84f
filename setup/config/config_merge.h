#pragma once
// The save of an editing session (the form's Esc, the line mode's .save) when the file may have
// changed since the session loaded it: a script may have set values while the operator was
// typing. The operator's changes win field by field; everything else is kept as the file holds it
// now. A file that has gone, or now holds what --set would refuse, has nothing sound to merge
// with: the session's values are saved whole, as they were shown, and the caller says so.

#include <functional>
#include <string>

#include "setup/config/config_load_report.h"
#include "setup/config/config_lock.h"
#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"

namespace setup {

// Each field (lines 1 to 11) whose value the operator changed (`edited` differs from `loaded`)
// takes `edited`'s value; every other field, line 12 and line 13 take `now`'s.
ConfigRecord mergedRecord(const ConfigRecord& loaded, const ConfigRecord& edited,
                          const ConfigRecord& now);

// Why a file that loaded as `report` cannot be merged with, in a few words ("it was removed",
// "its lines no longer end in CR LF", "it has more than 13 lines", "it holds a NUL byte", "it
// holds a Ctrl-Z", "a line is too long to read", "it can no longer be read"), or "" when it can.
std::string whyNotMergeable(const LoadReport& report);

struct MergedSave {
  SaveResult result;
  // Not "" when the file changed since the load into one that cannot be merged with (the words
  // of whyNotMergeable): `edited` was saved whole.
  std::string notMerged;
};

// Runs the write it is given, as the caller wants it run (the line mode holds its signals for
// the write alone, never for the wait before it).
using AroundWrite = std::function<SaveResult(const std::function<SaveResult()>& write)>;

// Saves `edited` under the writers' lock, merged with the file as it is then (see above).
MergedSave saveConfigMerged(const std::string& path, const ConfigRecord& loaded,
                            const ConfigRecord& edited, const LockWait& wait = {},
                            const AroundWrite& around = {});

}  // namespace setup
