#pragma once
// The check a script asks for: if an operator opened the form on this file and pressed Enter on
// every field from 1 to 11, would every field pass its check, and would the save that follows
// write the file back byte for byte? Each way it would not is one finding.

#include <optional>
#include <string>
#include <vector>

#include "setup/config/config_load_report.h"
#include "setup/config/config_record.h"
#include "setup/fields/field_table.h"

namespace setup {

// The findings for a file that loaded as `record`, the load having met `report`: one plain
// sentence each, without the program's and the file's names; none for a file the form accepts
// and writes back unchanged. A file that cannot be read gives that finding alone.
std::vector<std::string> configFindings(const ConfigRecord& record, const LoadReport& report);

// What a save of a file that loaded as `report` says would change beyond the values set: each
// finding of the file that is a loss (line ends other than CR LF, a NUL, a Ctrl-Z, text after
// line 13, a line too long to read, a file that cannot be read), with how to mend it, one
// sentence each. None for a file the save only adds to: fewer lines, a last line without its end,
// no file at all.
std::vector<std::string> lossesOfASave(const LoadReport& report);

}  // namespace setup
