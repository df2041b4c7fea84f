#pragma once
// Who holds a lock on a file, as the kernel lists it in /proc/locks: the words a wait names its
// holder with.

#include <sys/stat.h>

#include <string>

namespace setup {

// "process 4711 (root)": the first process the kernel lists as holding a lock on the file `st`
// describes, and its user where /proc tells it; "another process" where neither can be known
// (a lock of another PID namespace, or one held through a shared open file).
std::string lockHolder(const struct stat& st);

}  // namespace setup
