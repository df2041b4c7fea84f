// The loader against the reading rules written out independently (config_model.h), on real files:
// literal bytes, long runs that reach the line limit, and holes of a sparse file, up to a terabyte
// of them, ending the file or lying between its lines.
//
// Input: the first byte picks what "config" is (a file, a symlink to one, missing, a directory);
// the rest describes the file's content (model::decodeFile).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/config_model.h"
#include "setup/config_file.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// Made once, in memory where the system has a tmpfs (holes there cost nothing); removed at exit.
// A plain buffer so that it outlives every static destructor.
char scratchPath[4096];

const std::string& scratchDir() {
  static const std::string dir = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string tmpl = (base / "config-rules-fuzz-XXXXXX").string();
    check(tmpl.size() < sizeof scratchPath && ::mkdtemp(tmpl.data()) != nullptr, "mkdtemp");
    tmpl.copy(scratchPath, tmpl.size());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchPath, ignored);
    });
    return tmpl;
  }();
  return dir;
}

// Writes `data` to `path`, leaving its holes unwritten.
void writeFile(const std::string& path, const model::FileData& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  check(fd >= 0, "create the file");
  std::uint64_t end = 0;
  for (const model::Piece& p : data) {
    if (p.zeros != 0) {
      end += p.zeros;
      continue;
    }
    for (std::size_t done = 0; done < p.bytes.size();) {
      const ssize_t n = ::pwrite(fd, p.bytes.data() + done, p.bytes.size() - done,
                                 static_cast<off_t>(end + done));
      check(n > 0, "write the file");
      done += static_cast<std::size_t>(n);
    }
    end += p.bytes.size();
  }
  check(::ftruncate(fd, static_cast<off_t>(end)) == 0, "set the file's length");
  check(::close(fd) == 0, "close the file");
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
      writeFile(config, file);
      break;
    case Kind::Symlink:
      writeFile(real, file);
      check(::symlink("real", config.c_str()) == 0, "symlink");
      break;
    case Kind::Missing:
      break;
    case Kind::Directory:
      check(::mkdir(config.c_str(), 0700) == 0, "mkdir");
      break;
  }

  ConfigRecord loaded;
  loadConfig(loaded, scratchDir());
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
