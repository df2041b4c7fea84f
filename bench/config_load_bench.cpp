// The load of a large file of NUL bytes written to disk (not a sparse one, whose holes the load
// steps over): how long the form's load, the check's load with its report, and the scripts'
// locked load take per GiB. Not a test: run by hand, it asserts nothing.
//
//   config_load_bench [--mib N] [--runs N]

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "setup/config/config_file.h"
#include "setup/config/config_lock.h"
#include "testkit/scratch_dir.h"

namespace {

bool writeNuls(const std::string& path, long mib) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string first = "5551234\r\n";
  bool ok = ::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size());
  const std::vector<char> block(1 << 20, '\0');
  for (long i = 0; ok && i < mib; ++i) {
    ok = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
  }
  return ::close(fd) == 0 && ok;
}

template <typename Load>
bench::Summary secondsPerGiB(int runs, long mib, Load load) {
  std::vector<double> samples;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    load();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    samples.push_back(took.count() * 1024.0 / static_cast<double>(mib));
  }
  return bench::summarize(samples);
}

}  // namespace

int main(int argc, char** argv) {
  long mib = 256;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mib") == 0) mib = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
  }
  if (mib <= 0 || runs <= 0) {
    std::fputs("usage: config_load_bench [--mib N] [--runs N]\n", stderr);
    return 2;
  }
  testkit::ScratchDir dir;
  const std::string config = dir / "config";
  if (!writeNuls(config, mib)) {
    std::fprintf(stderr, "cannot write %ld MiB to %s\n", mib, config.c_str());
    return 1;
  }
  std::printf(
      "A file of %ld MiB of NUL bytes after one line, %d runs; seconds per GiB, median "
      "(min-max):\n",
      mib, runs);
  const auto row = [](const char* what, const bench::Summary& s) {
    std::printf("  %-38s %s\n", what, bench::formatSummary(s, 3).c_str());
  };
  row("the form's load", secondsPerGiB(runs, mib, [&] {
        setup::ConfigRecord record;
        setup::loadConfig(record, config);
      }));
  row("the check's load, with its report", secondsPerGiB(runs, mib, [&] {
        setup::ConfigRecord record;
        setup::LoadReport report;
        setup::loadConfig(record, config, &report);
      }));
  row("the locked load of --get and --print",
      secondsPerGiB(runs, mib, [&] { (void)setup::loadConfigLocked(config); }));
  return 0;
}
