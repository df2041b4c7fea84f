#include "setup/config/failure_text.h"

#include <cerrno>
#include <cstring>

namespace setup {

std::string failureText(const SaveResult& result) {
  const char* what = "cannot be saved: ";
  switch (result.step) {
    case SaveStep::Follow:
    case SaveStep::Open:
      what = "cannot be read: ";
      break;
    case SaveStep::Directory:
      what = "its directory cannot be opened: ";
      break;
    case SaveStep::Lock:
      if (result.err == ETIMEDOUT) return "the lock is held longer than --wait allows";
      if (result.err == EINTR) return "the wait for the lock was interrupted";
      what = "cannot be locked: ";
      break;
    default:
      break;
  }
  return what + std::string(std::strerror(result.err));
}

}  // namespace setup
