#pragma once
// Shared by the end-to-end tests of the modes for scripts: the built program run without a
// terminal in a scratch directory, as another user where permissions must count, and what must
// still hold for a file it was not to touch.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/privilege.h"
#include "testkit/setup_terminal.h"

namespace script_run {

// The program with `args`, in `dir`, without a terminal; `prefix` runs it through another
// program (setpriv), with `binary` instead of the built one.
inline testkit::PlainRun run(const std::vector<std::string>& args, const std::string& dir,
                             const std::vector<std::string>& prefix = {},
                             const std::string& binary = SETUP_BINARY) {
  testkit::PtyOptions o;
  o.argv = prefix;
  o.argv.push_back(binary);
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = testkit::setupEnvironment({});
  o.dir = dir;
  testkit::PlainRun r = testkit::runWithoutTerminal(o, false, testkit::kWaitMs);
  EXPECT_TRUE(r.status) << "the run did not end";
  return r;
}

inline int codeOf(const testkit::PlainRun& r) {
  return r.status && r.status->code ? *r.status->code : -1;
}

// The lines of `text`, each without its newline.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file that must stay as it is: the same bytes in the same inode, never written, and nothing
// new beside it.
struct Untouched {
  std::string path;
  std::string bytes;
  struct stat before {};
  std::vector<std::string> dirBefore;

  explicit Untouched(std::string p) : path(std::move(p)) {
    bytes = testkit::readFile(path);
    ::stat(path.c_str(), &before);
    dirBefore = testkit::listDir(std::filesystem::path(path).parent_path());
  }
  void check() const {
    struct stat now {};
    ASSERT_EQ(::stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino) << path << " was replaced";
    EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << path << " was written";
    EXPECT_EQ(now.st_mode, before.st_mode);
    EXPECT_EQ(testkit::readFile(path), bytes);
    EXPECT_EQ(testkit::listDir(std::filesystem::path(path).parent_path()), dirBefore);
  }
};

// Where permissions must count, root runs the program as "nobody" without its override
// capabilities, from a copy that user may run.
struct AsNobody {
  testkit::ScratchDir bin{0755};
  std::string binary = SETUP_BINARY;
  std::vector<std::string> prefix;

  AsNobody() {
    if (!testkit::isRoot()) return;
    binary = bin / "setup";
    std::filesystem::copy_file(SETUP_BINARY, binary);
    ::chmod(binary.c_str(), 0755);
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  testkit::PlainRun run(const std::vector<std::string>& args, const std::string& dir) const {
    return script_run::run(args, dir, prefix, binary);
  }
};

}  // namespace script_run
