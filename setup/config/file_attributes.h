#pragma once
// Carrying a file's extended attributes, its POSIX ACL among them, over to the file that
// replaces it.

#include <string>

namespace setup {

// Gives the open file `to` exactly the extended attributes of the file at `from` (not followed if
// a symlink): each of them set with the same value, and any other that `to` has (an ACL inherited
// from its directory's default ACL) removed. 0, or the error number of the first that could not
// be read, set or removed; `to` may then hold some of them. Attributes this process may not even
// list (trusted.* without CAP_SYS_ADMIN) stay out of its reach.
int copyExtendedAttributes(const std::string& from, int to);

}  // namespace setup
