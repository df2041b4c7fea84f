#include "testkit/privilege.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace testkit {

bool isRoot() {
  // The kernel's own account, which no preloaded library rewrites: "Uid: real effective ...".
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream ids(line.substr(4));
    long real = -1, effective = -1;
    if (ids >> real >> effective) return effective == 0;
    break;
  }
  return ::geteuid() == 0;  // no /proc here: the C library's answer is all there is
}

}  // namespace testkit
