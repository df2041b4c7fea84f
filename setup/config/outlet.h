#pragma once
// The program's outlet: every text it writes on standard output or standard error goes out here,
// whole, from main, the script modes and the line mode alike. A full disk or a closed pipe shows
// as a failed write (or, where SIGPIPE is not ignored, ends the process as any writer's would);
// a write cut short by a signal goes on where it stopped.

#include <functional>
#include <string_view>

namespace setup {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// What a write waits on before each part it writes.
struct WriteWait {
  // Given up when the stream takes nothing for this long (then only a stream that says it takes
  // output is written to); -1: as long as the stream needs.
  int timeoutMs = -1;
  // A descriptor whose becoming readable ends the wait, and what decides then whether the write
  // is given up; -1 and empty: none.
  int wakeFd = -1;
  std::function<bool()> givenUp;
};

enum class Written {
  kWhole,
  kGivenUp,  // `givenUp` said so: written in part or not at all
  kFailed,   // the stream took no more (or, with a timeout, not in time)
};

// Writes `text` whole to `fd`, waiting as `wait` says before each part.
Written writeWhole(int fd, std::string_view text, const WriteWait& wait = {});

// A message on standard error: "setup: WHAT\n".
void tell(std::string_view what);
// A message about a file: "setup: FILE: WHAT\n".
void tell(std::string_view file, std::string_view what);

// An answer on standard output: status 0 once written whole; otherwise 1, after telling that
// standard output cannot be written to.
int answer(std::string_view text);

}  // namespace setup
