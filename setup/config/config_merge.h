#pragma once
// The form's save when the file may have changed since the form loaded it: a script may have set
// values while the operator was typing. The operator's changes win field by field; everything
// else is kept as the file holds it now.

#include <string>

#include "setup/config/config_record.h"
#include "setup/config/config_save_steps.h"

namespace setup {

// Each field (lines 1 to 11) whose value the operator changed (`edited` differs from `loaded`)
// takes `edited`'s value; every other field, line 12 and line 13 take `now`'s.
ConfigRecord mergedRecord(const ConfigRecord& loaded, const ConfigRecord& edited,
                          const ConfigRecord& now);

// Saves `edited` under the exclusive lock, merged with the file as it is then. A file that cannot
// be read then is written with `edited` as it stands, as the form would without the merge.
SaveResult saveConfigMerged(const std::string& path, const ConfigRecord& loaded,
                            const ConfigRecord& edited);

}  // namespace setup
