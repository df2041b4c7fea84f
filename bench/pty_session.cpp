/*
 * Runs one child on a pseudo-terminal and times its output on the monotonic clock. After start has
 * forked the child, collect, drainFor and waitExit do their reading through readOnce, which stamps
 * each piece, adds it to a Burst if given one and passes it to the sink. readOnce sets closed_
 * when the terminal ends, which stops further reads; waitExit sets reaped_, which stops the
 * destructor from signalling a pid the system may have reused. start must come first, as the
 * descriptors are -1 until then.
 */
#include "bench/pty_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

double monotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

namespace {

// The pointers borrow from `strings`, which must outlive the result unchanged. execve needs the
// closing null.
std::vector<char*> cStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// CPU nanoseconds of one thread: the first field of its schedstat.
double threadCpuSeconds(const std::string& taskDir) {
  // If the thread has ended and its file is gone, ns stays 0 and the thread adds nothing.
  std::ifstream in(taskDir + "/schedstat");
  unsigned long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) * 1e-9;
}

long threadSwitches(const std::string& taskDir) {
  std::ifstream in(taskDir + "/status");
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    // rfind from position 0 tests for a prefix only, so each line matches at most one name. Counts
    // of 12 and 3 give 15.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

PtySession::~PtySession() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (pidfd_ >= 0) close(pidfd_);
  if (master_ >= 0) close(master_);
}

bool PtySession::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const std::string& dir, int rows, int cols, Sink sink, std::string* error) {
  sink_ = std::move(sink);
  // Everything the child needs is prepared before the fork: after it only async-signal-safe calls.
  auto args = cStrings(argv);
  auto envp = cStrings(env);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // Taken before the fork, so times measured from it include fork and exec.
  started_ = monotonicSeconds();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) {
    *error = std::string("forkpty: ") + std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    // These run in the child, where _exit avoids flushing stdio buffers copied from the parent.
    // start still returns true in the parent; a bad directory shows up later as exit status 126, a
    // failed exec as 127.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // A pidfd becomes readable when the process ends, so waitExit can poll for the exit and for
  // output together. If this fails the child is already running, and the destructor ends it.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) {
    *error = std::string("pidfd_open: ") + std::strerror(errno);
    return false;
  }
  return true;
}

double PtySession::send(const std::string& bytes) {
  const double t = monotonicSeconds();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return t;
}

// True means the terminal is still open, not that something was read: a timeout or a signal also
// gives true with `into` untouched, so callers must check the clock themselves.
bool PtySession::readOnce(int timeoutMs, Burst* into) {
  if (closed_) return false;
  pollfd fd{master_, POLLIN, 0};
  int r = poll(&fd, 1, timeoutMs);
  if (r < 0 && errno == EINTR) return true;
  if (r <= 0) return true;
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n < 0 && errno == EINTR) return true;
  if (n <= 0) {  // EIO once the child has closed its side
    closed_ = true;
    return false;
  }
  const double t = monotonicSeconds();
  std::string piece(buf, static_cast<size_t>(n));
  if (into != nullptr) {
    if (into->bytes.empty()) into->first = t;
    into->last = t;
    into->bytes += piece;
  }
  if (sink_) sink_(piece);
  return true;
}

// Quiet is counted only once `ready` holds and a byte has come. With quiet 0.1 and the last byte
// 0.03 s ago, the next poll waits about 71 ms. With no bytes at all, only the timeout or a closed
// terminal ends the loop.
Burst PtySession::collect(double quiet, double timeout, const std::function<bool()>& ready) {
  Burst burst;
  const double begin = monotonicSeconds();
  for (;;) {
    const double now = monotonicSeconds();
    if (now - begin >= timeout) break;
    burst.ready = ready();
    double wait = timeout - (now - begin);
    if (burst.ready && !burst.bytes.empty()) {
      const double quietLeft = quiet - (now - burst.last);
      if (quietLeft <= 0) break;
      wait = std::min(wait, quietLeft);
    }
    // The cast drops the fraction; without the extra millisecond a wait under 1 ms would become 0
    // and the loop would spin.
    if (!readOnce(static_cast<int>(wait * 1000) + 1, &burst)) break;
  }
  burst.ready = ready();
  return burst;
}

Burst PtySession::drainFor(double seconds) {
  Burst burst;
  const double end = monotonicSeconds() + seconds;
  for (;;) {
    const double left = end - monotonicSeconds();
    if (left <= 0) break;
    if (!readOnce(static_cast<int>(left * 1000) + 1, &burst)) {
      // The terminal closed: keep the clock honest without spinning.
      usleep(static_cast<useconds_t>(left * 1e6));
      break;
    }
  }
  return burst;
}

ProcessUse PtySession::use() const {
  ProcessUse use;
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return use;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    use.cpuSeconds += threadCpuSeconds(task);
    use.switches += threadSwitches(task);
  }
  closedir(dir);
  return use;
}

ExitReport PtySession::waitExit(double timeout) {
  ExitReport report;
  const double end = monotonicSeconds() + timeout;
  for (;;) {
    const double left = end - monotonicSeconds();
    if (left <= 0) break;
    pollfd fds[2] = {{pidfd_, POLLIN, 0}, {master_, POLLIN, 0}};
    // A closed terminal would make poll return at once each time, so it is left out and only the
    // pidfd is watched.
    const nfds_t count = closed_ ? 1 : 2;
    int r = poll(fds, count, static_cast<int>(left * 1000) + 1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (fds[0].revents != 0) {
      report.when = monotonicSeconds();
      if (wait4(pid_, &report.status, 0, &report.usage) == pid_) {
        reaped_ = true;
        report.exited = true;
      }
      break;
    }
    // Output is read while waiting because a child blocked on a full terminal buffer could never
    // exit.
    if (count == 2 && fds[1].revents != 0) readOnce(0, nullptr);
  }
  // Whatever the child wrote last still reaches the sink.
  while (!closed_ && report.exited && readOnce(0, nullptr)) {
    // readOnce also returns true when nothing was waiting, so this check is what ends the loop on
    // a terminal that stays open.
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) break;
  }
  return report;
}
