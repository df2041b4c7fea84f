#include "setup/config/file_attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <functional>
#include <new>

namespace setup {

namespace {

// Reads a text of unknown length through a call that reports the length it needs, retrying
// when the text grew in between. An attribute that is not there gives false with ENODATA.
bool readSized(const std::function<ssize_t(char*, std::size_t)>& get, std::string& out) {
  for (;;) {
    const ssize_t need = get(nullptr, 0);
    if (need < 0) return false;
    out.resize(static_cast<std::size_t>(need));
    if (need == 0) return true;
    const ssize_t got = get(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// A file system without extended attributes holds none.
bool listNames(const std::function<ssize_t(char*, std::size_t)>& list, std::string& names) {
  if (readSized(list, names)) return true;
  names.clear();
  return errno == ENOTSUP;
}

template <typename Visit>
void forEachName(const std::string& names, Visit visit) {
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end == std::string::npos ? end : end - at);
    if (!name.empty()) visit(name);
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

bool contains(const std::string& names, const std::string& name) {
  bool found = false;
  forEachName(names, [&](const std::string& n) { found = found || n == name; });
  return found;
}

int copyAll(const std::string& from, int to) {
  std::string fromNames, toNames;
  if (!listNames([&](char* b, std::size_t n) { return ::llistxattr(from.c_str(), b, n); },
                 fromNames) ||
      !listNames([&](char* b, std::size_t n) { return ::flistxattr(to, b, n); }, toNames)) {
    return errno;
  }
  int err = 0;
  forEachName(toNames, [&](const std::string& name) {
    if (err == 0 && !contains(fromNames, name) && ::fremovexattr(to, name.c_str()) != 0 &&
        errno != ENODATA)
      err = errno;
  });
  forEachName(fromNames, [&](const std::string& name) {
    if (err != 0) return;
    std::string value, current;
    if (!readSized(
            [&](char* b, std::size_t n) { return ::lgetxattr(from.c_str(), name.c_str(), b, n); },
            value)) {
      if (errno != ENODATA) err = errno;  // ENODATA: removed since it was listed
      return;
    }
    // Setting an attribute the new file already has (a security label the system gave it) may
    // need a privilege that copying it does not.
    if (readSized([&](char* b, std::size_t n) { return ::fgetxattr(to, name.c_str(), b, n); },
                  current) &&
        current == value) {
      return;
    }
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) err = errno;
  });
  return err;
}

}  // namespace

int copyExtendedAttributes(const std::string& from, int to) {
  try {
    return copyAll(from, to);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

}  // namespace setup
