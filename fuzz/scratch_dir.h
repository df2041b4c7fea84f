#pragma once
// One scratch directory for a fuzz target's whole run, in memory where the system has a tmpfs,
// removed at exit.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testkit/scratch_dir.h"

inline const std::string& scratchDir() {
  static const testkit::ScratchDir dir(0700, true);
  if (dir.path().empty()) {
    std::perror("scratch directory");
    std::abort();
  }
  return dir.path();
}
