#pragma once
// Following the symlinks of a path ourselves, so that a save can replace the file at the end of
// the chain rather than the link, and the path text helpers that go with it.

#include <sys/stat.h>

#include <string>

namespace setup {

// `name` inside `dir` ("" and a trailing slash handled).
std::string joinPath(const std::string& dir, const std::string& name);
// The directory part of `path` ("." when it has none).
std::string dirOf(const std::string& path);

// What a path stands for once its symlinks are followed.
struct ChainEnd {
  std::string path;  // never a symlink when it exists; a dangling link names the file to create
  bool exists = false;
  struct stat st {};  // of the file at `path` when it exists
};

// Follows the symlinks of `path`'s last component, link after link. 0, or the error number: on a
// loop (ELOOP), a path that ends in a slash (EISDIR), an error other than a missing file, or a
// link that the kernel's rule for shared sticky directories forbids following (EACCES): in a
// sticky, world-writable directory, a link whose owner is neither this user (the effective user
// ID) nor the directory's owner.
int followSymlinks(std::string path, ChainEnd& out);

}  // namespace setup
