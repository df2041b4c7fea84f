#pragma once
// What a save killed between naming its new file and the rename leaves behind: a complete new
// file under its temporary name beside the one it was to replace. The next save takes it away.

#include <string>

namespace setup {

// Whether `name` is the temporary name a save gives a new file beside `fileName`: the file's
// name, the temporary marker and 16 lower-case hex digits.
bool isSaveTempName(const std::string& name, const std::string& fileName);

// Removes the files in `path`'s directory under a temporary name of `path`'s that are this
// user's own: regular files owned by the effective user with one link, so no one else's file, no
// link and no other name of a file is touched. Failures are ignored: the save goes on.
void removeLeftoverTempFiles(const std::string& path);

}  // namespace setup
