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
// and writes back unchanged. A file that cannot be read, or is not there, gives that finding
// alone.
std::vector<std::string> configFindings(const ConfigRecord& record, const LoadReport& report);

// What a save of a file that loaded as `report` says would change beyond the values set: each
// finding of the file that is a loss (line ends other than CR LF, a NUL, a Ctrl-Z, text after
// line 13, a line too long to read, a file that cannot be read), with how to mend it, one
// sentence each. None for a file the save only adds to: fewer lines, a last line without its end,
// no file at all.
std::vector<std::string> lossesOfASave(const LoadReport& report);

// What a rewrite (--set --rewrite) lets go of when it writes the whole file anew from what the
// form loaded: each loss of lossesOfASave, told as done ("the LF line ends became CR LF; field 1
// held the whole file"), one sentence each, in the same order. None for a file a save only adds
// to, and none for a file that cannot be read, which is never rewritten.
std::vector<std::string> dropsOfARewrite(const LoadReport& report);

// Whether the lines of a file that loaded as `report` end in LF only: the form reads it all as
// field 1, and a rewrite reads it with LF line ends instead (LineEnds::LfToo), which it then says
// as kLfEndsRewritten before the drops of that second load.
bool linesEndInLfOnly(const LoadReport& report);
inline constexpr const char* kLfEndsRewritten =
    "the LF line ends became CR LF; field 1 held the whole file";

// Ends each value of `record` that ends in LF before that LF (and any LF just before it), as a
// rewrite takes it: for the line's end. Saved as it is, such a value would not read back (see the
// finding "line N ends in LF").
void endValuesAtTheirLastLf(ConfigRecord& record);

// The finding of a file that is not there yet: a new terminal, not a broken one.
inline constexpr const char* kNoFileYet = "there is no file yet; the save makes one";

}  // namespace setup
