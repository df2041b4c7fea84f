/*
 * Reads one string capability from terminfo and leaves the caller's current terminal as it found
 * it.
 */
#include "testkit/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

// Last of the includes: <term.h> defines macros with common names.
#include <term.h>

namespace testkit {

std::string terminfoString(const std::string& term, const char* capname) {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int err = 0;
  std::string bytes;
  // setupterm() replaces cur_term, so the old one is kept and put back on every path.
  TERMINAL* saved = cur_term;
  if (setupterm(const_cast<char*>(term.c_str()), fd, &err) == 0) {
    const char* s = tigetstr(const_cast<char*>(capname));
    // tigetstr() gives -1 for a name that is no string capability and null for an absent one. The
    // text is copied before its entry is freed.
    if (s != nullptr && s != reinterpret_cast<const char*>(-1)) bytes = s;
    del_curterm(cur_term);
  }
  set_curterm(saved);
  if (fd >= 0) ::close(fd);
  return bytes;
}

}  // namespace testkit
