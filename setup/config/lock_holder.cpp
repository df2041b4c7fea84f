#include "setup/config/lock_holder.h"

#include <pwd.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace setup {

namespace {

// The effective user of `pid`, by name where the user database has one.
std::string userOf(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    long real = -1, effective = -1;
    if (std::sscanf(line.c_str(), "Uid: %ld %ld", &real, &effective) != 2) continue;
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(static_cast<uid_t>(effective), &pw, buffer, sizeof buffer, &found) == 0 &&
        found != nullptr)
      return found->pw_name;
    return "user " + std::to_string(effective);
  }
  return {};
}

}  // namespace

std::string lockHolder(const struct stat& st) {
  // "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"; a waiter's line has "->" after the number.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, access, pidText, where;
    if (!(words >> number >> kind) || kind == "->") continue;
    if (!(words >> advisory >> access >> pidText >> where)) continue;
    unsigned major = 0, minor = 0;
    unsigned long long ino = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &ino) != 3) continue;
    if (major != ::major(st.st_dev) || minor != ::minor(st.st_dev) || ino != st.st_ino) continue;
    const long pid = std::strtol(pidText.c_str(), nullptr, 10);
    if (pid <= 0) continue;  // an open file description's lock names no process
    const std::string user = userOf(pid);
    return "process " + std::to_string(pid) + (user.empty() ? "" : " (" + user + ")");
  }
  return "another process";
}

}  // namespace setup
