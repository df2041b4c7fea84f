// An audit of many files: 10,000 sound ones, each in a directory of its own as a fleet's copies
// are, checked four ways: one `setup --check` per file, one `setup --check FILE...` and one
// `setup --print FILE...` for all of them, `awk` reading all of them, and the floor, in this
// process: open, a shared flock and the reads of each file. Files per second of CPU time (user and
// system, the children's included), which is what one core can do, and of wall time. Not a test:
// run by hand, it asserts nothing.
//
//   audit_bench [--files N] [--runs N] [--setup PATH] [--no-each]

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/stats.h"
#include "testkit/scratch_dir.h"

extern char** environ;

namespace {

double cpuSeconds(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// This process's CPU time and its waited-for children's.
double cpuNow() {
  rusage self{};
  rusage children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  return cpuSeconds(self) + cpuSeconds(children);
}

// Runs `argv` with its output to /dev/null; its exit status, or -1.
int runQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the floor does for each file: as a reader of the program's files must at the least.
long readEach(const std::vector<std::string>& files) {
  std::array<char, 65536> buffer;
  long bytes = 0;
  for (const std::string& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_SH) == 0) {
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) bytes += n;
    }
    ::close(fd);
  }
  return bytes;
}

struct Way {
  std::string name;
  std::function<bool()> run;  // false when it failed
};

std::string sampleFile(int n) {
  char bytes[128];
  std::snprintf(bytes, sizeof bytes,
                "5551234\r\n5559876\r\n\r\n1\r\n2400\r\nN\r\nN\r\nVT-%09d\r\nN\r\nC:\\IN.DAT\r\n"
                "C:\\OUT.DAT\r\n\r\n\r\n",
                n);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 10000;
  int runs = 5;
  bool each = true;
  std::string setup = SETUP_BINARY;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--files") == 0 && hasValue) {
      count = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--setup") == 0 && hasValue) {
      setup = argv[++i];
    } else if (std::strcmp(argv[i], "--no-each") == 0) {
      each = false;
    } else {
      count = 0;
      break;
    }
  }
  if (count <= 0 || runs <= 0) {
    std::fputs("usage: audit_bench [--files N] [--runs N] [--setup PATH] [--no-each]\n", stderr);
    return 2;
  }

  testkit::ScratchDir dir(0755);
  std::vector<std::string> files;
  for (int n = 0; n < count; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "t%05d", n);
    const std::string terminal = dir / name;
    const std::string file = terminal + "/config";
    const std::string bytes = sampleFile(n);
    const int fd = ::mkdir(terminal.c_str(), 0755) == 0
                       ? ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                       : -1;
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(fd) != 0) {
      std::perror(file.c_str());
      return 1;
    }
    files.push_back(file);
  }
  const auto with = [&](std::vector<std::string> argv) {
    argv.insert(argv.end(), files.begin(), files.end());
    return argv;
  };
  const std::vector<std::string> checkAll = with({setup, "--check"});
  const std::vector<std::string> printAll = with({setup, "--print"});
  // Reads every byte and looks at field 4 of each, as a one-line audit in awk would.
  const std::vector<std::string> awkAll =
      with({"/usr/bin/awk", "-v", "RS=\r\n",
            "FNR == 4 && $0 !~ /^[12]$/ { bad++ } END { exit bad > 0 }"});

  std::vector<Way> ways;
  if (each) {
    ways.push_back({"one `setup --check -f FILE` per file", [&] {
                      bool ok = true;
                      for (const std::string& f : files)
                        ok = runQuietly({setup, "--check", "-f", f}) == 0 && ok;
                      return ok;
                    }});
  }
  ways.push_back({"`setup --check FILE...`", [&] { return runQuietly(checkAll) == 0; }});
  ways.push_back({"`setup --print FILE...`", [&] { return runQuietly(printAll) == 0; }});
  ways.push_back({"`awk` over all files", [&] { return runQuietly(awkAll) == 0; }});
  ways.push_back({"floor: open, flock shared, read", [&] { return readEach(files) > 0; }});

  std::vector<std::pair<bench::Summary, bench::Summary>> rates;  // of CPU, of wall time
  for (const Way& way : ways) {
    std::vector<double> cpu;
    std::vector<double> wall;
    // The one-process-per-file way takes seconds a run: fewer runs of it say as much.
    const int times = way.name.starts_with("one ") ? std::min(runs, 3) : runs;
    for (int r = 0; r < times; ++r) {
      const double cpuBefore = cpuNow();
      const auto start = std::chrono::steady_clock::now();
      if (!way.run()) {
        std::fprintf(stderr, "%s: failed\n", way.name.c_str());
        return 1;
      }
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      cpu.push_back(count / (cpuNow() - cpuBefore));
      wall.push_back(count / took.count());
    }
    rates.emplace_back(bench::summarize(cpu), bench::summarize(wall));
  }

  std::printf("%d files, median (min-max) of %d runs\n\n", count, runs);
  std::printf("| Way | files/s of CPU | files/s of wall time |\n|---|---|---|\n");
  for (std::size_t i = 0; i < ways.size(); ++i) {
    std::printf("| %s | %s | %s |\n", ways[i].name.c_str(),
                bench::formatSummary(rates[i].first, -1).c_str(),
                bench::formatSummary(rates[i].second, -1).c_str());
  }
  return 0;
}
