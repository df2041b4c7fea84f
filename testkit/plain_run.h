#pragma once
// A program run without a terminal: stdin from /dev/null (or a pipe holding an Esc), stdout and
// stderr captured.

#include <optional>
#include <string>

#include "testkit/pty_session.h"

namespace testkit {

struct PlainRun {
  std::optional<ExitStatus> status;
  std::string out;
  std::string err;
};

// Waits at most `timeoutMs`; a program still running then is killed.
PlainRun runWithoutTerminal(const PtyOptions& options, bool pipeInput, int timeoutMs);

}  // namespace testkit
