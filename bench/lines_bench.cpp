// The line mode's memory and time against the length of an answer: the built `setup --lines` fed
// one line of N bytes (refused: wider than the field) and then .quit, through a pipe, its echo
// thrown away. Not a test: it is run by hand and asserts nothing.
//   lines_bench [MiB...]   (default 1 16 256)

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Measure {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

Measure run(std::size_t bytes) {
  int in[2];
  if (::pipe(in) != 0) return {};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(in[0]);
    ::close(in[1]);
    ::execl(SETUP_BINARY, "setup", "--lines", "-f", "/nonexistent/config", nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  const std::string chunk(1 << 16, 'a');
  std::string head = ".go 10\n";
  bool ok = ::write(in[1], head.data(), head.size()) > 0;
  for (std::size_t sent = 0; ok && sent < bytes; sent += chunk.size())
    ok = ::write(in[1], chunk.data(), std::min(chunk.size(), bytes - sent)) > 0;
  const std::string tail = "\n.quit\n";
  if (ok) ok = ::write(in[1], tail.data(), tail.size()) > 0;
  ::close(in[1]);
  int ws = 0;
  rusage use{};
  ::wait4(pid, &ws, 0, &use);
  Measure m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKiB = use.ru_maxrss;
  m.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::size_t> mib = {1, 16, 256};
  if (argc > 1) {
    mib.clear();
    for (int i = 1; i < argc; ++i) mib.push_back(std::strtoul(argv[i], nullptr, 10));
  }
  std::printf("%12s %10s %12s %7s\n", "answer", "seconds", "peak RSS", "status");
  for (std::size_t m : mib) {
    const Measure r = run(m << 20);
    std::printf("%8zu MiB %10.3f %8ld KiB %7d\n", m, r.seconds, r.peakKiB, r.status);
  }
  return 0;
}
