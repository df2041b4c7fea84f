#pragma once
// UTF-8 encoding of one Unicode code point.

#include <string>

// Appends the UTF-8 bytes of `c` (1 to 4) to `out`. `c` must be a valid code point.
void appendUtf8(std::string& out, char32_t c);
