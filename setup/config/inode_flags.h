#pragma once
// The file flags that chattr(1) sets (no dump, no access times, synchronous writes, ...), carried
// over to the file that replaces the old one.

#include <string>

namespace setup {

// The flags of the file at `path` that its owner may set on a file, 0 where it has none or the
// file system keeps none. False when the file cannot be opened to read them.
bool readUserInodeFlags(const std::string& path, unsigned& flags);

// Gives the open file `fd` the flags `flags` (from readUserInodeFlags) on top of its own, and
// reads back in `kept` the flags it holds afterwards: a file system may take the call and drop a
// flag it does not keep. 0, or the error number when the flags cannot be read or set.
int giveInodeFlags(int fd, unsigned flags, unsigned& kept);

}  // namespace setup
