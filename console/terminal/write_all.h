#pragma once
// Writing to the terminal, whole.

#include <string_view>

namespace console {

// Writes all of `bytes` to `fd`, going on after an interruption. With `wait`, a terminal that
// takes no more for now is waited for; without, the rest is dropped. False when not all went
// out. Async-signal-safe.
bool writeAll(int fd, std::string_view bytes, bool wait);

}  // namespace console
