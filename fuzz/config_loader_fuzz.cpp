// The configuration loader on arbitrary bytes: never crashes, gives the same values however the
// bytes arrive (all at once, in chunks, from a real file), keeps every value within the line
// limit; and for values a file can hold, save then load gives the same values and bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/scratch_dir.h"
#include "setup/config/config_file.h"
#include "setup/config/config_format.h"

using setup::ConfigParser;
using setup::ConfigRecord;
using setup::formatConfigBytes;
using setup::kMaxConfigValue;
using setup::loadConfig;
using setup::parseConfigBytes;
using setup::saveConfig;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

bool writeConfig(std::string_view bytes) {
  FILE* f = std::fopen((scratchDir() + "/config").c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::string readConfig() {
  std::string bytes;
  if (FILE* f = std::fopen((scratchDir() + "/config").c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const ConfigRecord whole = parseConfigBytes(in);
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    const std::string& v = whole.line(n);
    check(v.size() <= kMaxConfigValue, "value within the line limit");
    check(v.find('\0') == std::string::npos && v.find('\x1a') == std::string::npos,
          "no NUL or Ctrl-Z in a value");
  }

  // Chunks of sizes taken from the input itself.
  ConfigRecord split;
  ConfigParser parser(split);
  std::uint32_t state = size > 0 ? data[0] : 1;
  bool wanted = true;
  for (std::size_t at = 0; wanted && at < size;) {
    state = state * 1103515245u + 12345u;
    const std::size_t len = 1 + (state >> 16) % 300;
    wanted = parser.feed(in.substr(at, len));
    at += len;
  }
  if (wanted) parser.finish();
  check(split == whole, "chunked parse equals whole parse");

  check(writeConfig(in), "write the input");
  ConfigRecord loaded;
  loadConfig(loaded, scratchDir() + "/config");
  check(loaded == whole, "file load equals parse");

  // Round trip of values without the bytes that the format gives a meaning.
  ConfigRecord clean;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    for (char c : whole.line(n)) {
      if (c != '\r' && c != '\n' && c != '\0' && c != '\x1a') clean.line(n) += c;
    }
  }
  const std::string bytes = formatConfigBytes(clean);
  check(parseConfigBytes(bytes) == clean, "format then parse");
  check(saveConfig(clean, scratchDir() + "/config").ok(), "save");
  check(readConfig() == bytes, "saved bytes");
  ConfigRecord reloaded;
  loadConfig(reloaded, scratchDir() + "/config");
  check(reloaded == clean, "save then load");
  return 0;
}
