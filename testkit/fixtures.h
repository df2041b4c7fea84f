#pragma once
// What tests of the configuration file and of the form start from and compare with: config bytes
// made from values, a sample of values, the form's labels, whole-file reads and writes, and the
// names a directory holds.

#include <sys/types.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "setup/config/config_record.h"

namespace testkit {

// The values as the program saves them: each followed by CR LF.
std::string configBytes(const std::vector<std::string>& values);
// `n` empty lines: the end of most saved files.
std::string emptyLines(int n);
// Thirteen values that pass every field's check, with two hidden lines that must survive.
std::vector<std::string> sampleValues();
// The sample values with line `n` (1..13) replaced by `value`.
std::vector<std::string> sampleWith(int n, std::string value);
// Sample lines first..last (1-based, inclusive).
std::vector<std::string> sampleLines(int first, int last);
// Each value followed by `end`: files with other line ends than the program's own.
std::string joined(const std::vector<std::string>& values, const std::string& end);
// A record whose first values are `values`, the others empty.
setup::ConfigRecord recordOf(const std::vector<std::string>& values);

// The eleven labels of the form, in field order, as the operator reads them.
inline constexpr std::array<std::string_view, 11> kFieldLabels = {
    "Primary Telco Number...............", "Secondary Telco Number.............",
    "Tertiary Telco Number..............", "Modem Port (1 or 2)................",
    "Modem Speed (300 or 2400) baud.....", "Audio Monitor (Y/N)................",
    "Video Call Progress Monitor (Y/N)..", "Terminal ID........................",
    "Display Transactions (Y/N).........", "Inquiry File Pathname..............",
    "Response File Pathname............."};

// The bytes of a file; "<cannot open>" when it cannot be read.
std::string readFile(const std::string& path);
// Writes the whole file with permissions `mode`; false when it cannot.
bool writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);
// Names in `dir`, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& dir);

}  // namespace testkit
