#pragma once
// One scratch directory for a fuzz target's whole run, in memory where the system has a tmpfs
// (holes in files there cost nothing), removed at exit.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& scratchDir(const char* name) {
  // A plain buffer, so that the removal at exit outlives every static destructor.
  static char path[4096];
  static const std::string dir = [name] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / (std::string(name) + "-XXXXXX")).string();
    if (tmpl.size() >= sizeof path || ::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    tmpl.copy(path, tmpl.size());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    });
    return tmpl;
  }();
  return dir;
}
