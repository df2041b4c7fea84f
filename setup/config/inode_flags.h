#pragma once
// The file flags that chattr(1) sets (no dump, no access times, synchronous writes, ...), carried
// over to the file that replaces the old one.

#include <string>

namespace setup {

// The flags of the file at `path` that its owner may set on a file, 0 where it has none or the
// file system keeps none. False when the file cannot be opened to read them.
bool readUserInodeFlags(const std::string& path, unsigned& flags);

// Gives the open file `fd` the flags `flags` (from readUserInodeFlags) on top of its own; true
// at once when `flags` is 0. False when the file system or the user cannot set them all.
bool giveInodeFlags(int fd, unsigned flags);

}  // namespace setup
