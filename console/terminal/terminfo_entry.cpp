#include "console/terminal/terminfo_entry.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace console {

namespace {

constexpr const char* kSystemDirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

void addSystemDirs(std::vector<std::string>& dirs) {
  for (const char* d : kSystemDirs) dirs.emplace_back(d);
}

std::vector<std::string> searchDirs() {
  std::vector<std::string> dirs;
  const char* terminfo = std::getenv("TERMINFO");
  if (terminfo != nullptr && *terminfo != '\0') dirs.emplace_back(terminfo);
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') dirs.push_back(std::string(home) + "/.terminfo");
  const char* list = std::getenv("TERMINFO_DIRS");
  if (list != nullptr && *list != '\0') {
    std::string_view rest = list;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      if (part.empty()) {
        addSystemDirs(dirs);
      } else {
        dirs.emplace_back(part);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  addSystemDirs(dirs);
  return dirs;
}

}  // namespace

bool terminfoEntryIsAFile(const char* term, std::string& whyNot) {
  if (term == nullptr || *term == '\0' || std::string_view(term).find('/') != std::string::npos)
    return true;
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : searchDirs()) {
    for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
      const std::string path = dir + "/" + sub + "/" + term;
      struct stat st {};
      if (stat(path.c_str(), &st) != 0) continue;
      if (S_ISREG(st.st_mode)) return true;
      whyNot =
          "the terminfo entry for '" + std::string(term) + "' (" + path + ") is not a regular file";
      return false;
    }
  }
  return true;
}

}  // namespace console
