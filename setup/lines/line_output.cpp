#include "setup/lines/line_output.h"

#include "setup/config/outlet.h"

namespace setup {

bool writeIfTaken(int fd, std::string_view text) {
  constexpr int kMomentMs = 200;
  return writeWhole(fd, text, {.timeoutMs = kMomentMs, .wakeFd = -1, .givenUp = {}}) ==
         Written::kWhole;
}

bool LineOutput::write(std::string_view text) {
  if (failed_) return false;
  // A signal caught before the write begins is seen at once; one caught while it waits cuts it
  // short (EINTR, or a part written), and the next round sees it.
  const auto caught = [this] { return ending_.first() != 0; };
  const WriteWait untilEnding{.timeoutMs = -1, .wakeFd = ending_.wakeFd(), .givenUp = caught};
  const Written written = writeWhole(fd_, text, untilEnding);
  failed_ = written == Written::kFailed;
  return written == Written::kWhole;
}

}  // namespace setup
