// The loader against the reading rules written out independently (config_model.h), on real files:
// literal bytes, long runs that reach the line limit, and holes of a sparse file, up to a terabyte
// of them, ending the file or lying between its lines.
//
// Input: the first byte picks what "config" is (a file, a symlink to one, missing, a directory);
// the rest describes the file's content (model::decodeFile).

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/config_model.h"
#include "fuzz/scratch_dir.h"
#include "setup/config/config_file.h"

using namespace setup;

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

enum class Kind { File, Symlink, Missing, Directory };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = static_cast<Kind>(data[0] & 3);
  const model::FileData file =
      model::decodeFile(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  const std::string config = scratchDir() + "/config";
  const std::string real = scratchDir() + "/real";
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  switch (kind) {
    case Kind::File:
      model::writeFile(config, file);
      break;
    case Kind::Symlink:
      model::writeFile(real, file);
      check(::symlink("real", config.c_str()) == 0, "symlink");
      break;
    case Kind::Missing:
      break;
    case Kind::Directory:
      check(::mkdir(config.c_str(), 0700) == 0, "mkdir");
      break;
  }

  ConfigRecord loaded;
  loadConfig(loaded, scratchDir() + "/config");
  const bool readable = kind == Kind::File || kind == Kind::Symlink;
  const ConfigRecord expected = readable ? model::load(file) : ConfigRecord{};
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    if (loaded.line(n) != expected.line(n)) {
      std::fprintf(stderr, "line %d: loaded %zu bytes, the rules give %zu\n", n,
                   loaded.line(n).size(), expected.line(n).size());
    }
  }
  check(loaded == expected, "the load gives what the reading rules give");
  return 0;
}
