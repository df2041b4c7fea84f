#pragma once
// Reading terminfo's own entries, as tests and fuzz targets compare with what the terminal layer
// made of them.

#include <string>

namespace testkit {

// A string capability of terminfo's entry for `term`, extended names included; empty where it
// has none or terminfo does not know `term`.
std::string terminfoString(const std::string& term, const char* capname);

}  // namespace testkit
