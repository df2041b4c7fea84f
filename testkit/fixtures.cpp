/*
 * Builds configuration values, bytes and records for tests, and reads, writes and lists real files
 * through plain system calls. The sample values are the common base: the variants copy them and
 * change or cut the copy, so no test alters another's data.
 */
#include "testkit/fixtures.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace testkit {

std::string configBytes(const std::vector<std::string>& values) {
  std::string s;
  for (const auto& v : values) s += v + "\r\n";
  return s;
}

std::string emptyLines(int n) {
  return configBytes(std::vector<std::string>(static_cast<std::size_t>(n)));
}

std::vector<std::string> sampleValues() {
  // The last two hold quotes, a comma, a leading tab and a trailing blank, so trimming or altering
  // them shows up in a comparison.
  return {"5551234",
          "5559876",
          "",
          "1",
          "2400",
          "Y",
          "N",
          "TERMINAL0001",
          "N",
          "C:\\VORN\\INQUIRY.DAT",
          "C:\\VORN\\RESPONSE.DAT",
          "hidden, \"12\"",
          "\thidden 13 "};
}

std::vector<std::string> sampleWith(int n, std::string value) {
  std::vector<std::string> v = sampleValues();
  // `n` is not checked; outside 1..13 this is undefined behaviour.
  v[static_cast<std::size_t>(n - 1)] = std::move(value);
  return v;
}

std::vector<std::string> sampleLines(int first, int last) {
  const std::vector<std::string> v = sampleValues();
  // sampleLines(12, 13) spans begin + 11 up to begin + 13, two values.
  return {v.begin() + first - 1, v.begin() + last};
}

std::string joined(const std::vector<std::string>& values, const std::string& end) {
  std::string s;
  for (const auto& v : values) s += v + end;
  return s;
}

setup::ConfigRecord recordOf(const std::vector<std::string>& values) {
  setup::ConfigRecord r;
  for (std::size_t i = 0; i < values.size(); ++i) r.line(static_cast<int>(i) + 1) = values[i];
  return r;
}

std::string readFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A visible marker, so a missing file does not compare equal to an empty one.
  if (fd < 0) return "<cannot open>";
  char buf[65536];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return bytes;
}

bool writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // A single write; a short count is reported as failure.
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  // The umask may cut the mode given to open, and an existing file keeps its old one, so it is set
  // again here.
  return written && ::chmod(path.c_str(), mode) == 0;
}

std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testkit
