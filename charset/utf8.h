#pragma once
// UTF-8, both ways: one Unicode code point to its bytes, and the bytes back to code points.

#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

// Appends the UTF-8 bytes of `c` (1 to 4) to `out`. `c` must be a valid code point.
void appendUtf8(std::string& out, char32_t c);

enum class Utf8Status { kValid, kIncomplete, kInvalid };

// One character read from the front of some bytes.
struct Utf8Char {
  Utf8Status status;
  std::size_t length;  // bytes the character, its start so far or the invalid run takes
  char32_t c = 0;      // the code point, when valid
};

// The character at the front of `s` (not empty), in strict UTF-8: no overlong forms, no
// surrogates, nothing past U+10FFFF. Incomplete: `s` is the valid start of a longer character.
// An invalid run is the longest start of a character that was valid so far, or one byte.
Utf8Char decodeUtf8(std::string_view s);

}  // namespace charset
