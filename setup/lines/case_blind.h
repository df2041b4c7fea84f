#pragma once
// Commands and field names are case-blind: .GO 4 is .go 4, .go SPEED is .go speed.

#include <cstddef>
#include <string_view>

namespace setup {

// `a` and `b` are the same but for the case of ASCII letters.
inline bool sameLetters(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace setup
