#include "testkit/pty_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "testkit/child_exec.h"

namespace testkit {

double nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string ExitStatus::describe() const {
  if (code) return "exit status " + std::to_string(*code);
  if (signal) return std::string("killed by signal ") + strsignal(*signal);
  return "still running";
}

namespace {

// In the child that owns the new terminal: what a job-control shell does for a foreground job.
// The program gets its own process group in the foreground, with its parent in the same session,
// so stop signals work as under a shell. The shell passes on how the program ended; a lingering
// one then stays, holding the terminal as a shell does after a command, until it is killed.
struct Ended {
  int ws = 0;
  rusage use{};
};

[[noreturn]] void actAsShell(const PtyOptions& o, ExecArgs& args, int pidPipe, int usePipe,
                             bool linger) {
  signal(SIGTTOU, SIG_IGN);
  pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    tcsetpgrp(0, getpid());
    execChild(o, args);
  }
  if (program < 0) _exit(124);
  setpgid(program, program);
  tcsetpgrp(0, program);
  if (write(pidPipe, &program, sizeof program) != static_cast<ssize_t>(sizeof program)) _exit(123);
  close(pidPipe);
  // Stray signals meant for the program must not end the shell first.
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGWINCH}) signal(sig, SIG_IGN);
  Ended ended;
  while (wait4(program, &ended.ws, 0, &ended.use) < 0 && errno == EINTR) {
  }
  if (write(usePipe, &ended, sizeof ended) != static_cast<ssize_t>(sizeof ended)) _exit(121);
  close(usePipe);
  if (linger) {
    for (;;) pause();
  }
  const int ws = ended.ws;
  if (WIFSIGNALED(ws)) {
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(WTERMSIG(ws), SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, WTERMSIG(ws));
    sigprocmask(SIG_SETMASK, &all, nullptr);
    kill(getpid(), WTERMSIG(ws));
  }
  _exit(WIFEXITED(ws) ? WEXITSTATUS(ws) : 122);
}

void setCloexec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}
void setNonblock(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// CPU time of one thread: the first field of its schedstat, in nanoseconds.
double threadCpuMs(const std::string& taskDir) {
  std::ifstream in(taskDir + "/schedstat");
  unsigned long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) / 1e6;
}

// Sums both counters, so 12 voluntary and 3 involuntary switches give 15. A thread that has gone
// has no file to read and counts as 0.
long threadSwitches(const std::string& taskDir) {
  std::ifstream in(taskDir + "/status");
  std::string line;
  long total = 0;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

PtySession::~PtySession() {
  if (pid_ > 0 && (!status_ || linger_)) {
    if (programPid_ > 0 && !status_) kill(programPid_, SIGKILL);
    kill(pid_, SIGKILL);
    int ws = 0;
    waitpid(pid_, &ws, 0);
  }
  for (int fd : {master_, slave_, pidfd_, usePipe_}) {
    if (fd >= 0) close(fd);
  }
}

bool PtySession::start(const PtyOptions& options, Sink sink, std::string* error) {
  sink_ = std::move(sink);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    *error = std::string("openpty: ") + strerror(errno);
    return false;
  }
  setCloexec(master_);
  setCloexec(slave_);
  tcgetattr(slave_, &modesAtStart_);
  if (!typedAhead_.empty() && !send(typedAhead_)) {
    *error = std::string("cannot type ahead: ") + strerror(errno);
    return false;
  }
  ExecArgs args(options);
  int pidPipe[2], usePipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0 || pipe2(usePipe, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  startedMs_ = nowMs();
  pid_ = fork();
  if (pid_ < 0) {
    *error = std::string("fork: ") + strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    close(master_);
    close(pidPipe[0]);
    close(usePipe[0]);
    if (login_tty(dup(slave_)) != 0) _exit(125);
    actAsShell(options, args, pidPipe[1], usePipe[1], linger_);
  }
  close(pidPipe[1]);
  close(usePipe[1]);
  usePipe_ = usePipe[0];
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  pid_t program = -1;
  ssize_t got = -1;
  do {
    got = read(pidPipe[0], &program, sizeof program);
  } while (got < 0 && errno == EINTR);
  close(pidPipe[0]);
  if (pidfd_ < 0) {
    *error = std::string("pidfd_open: ") + strerror(errno);
    return false;
  }
  if (got != static_cast<ssize_t>(sizeof program)) {
    *error = "the child could not start the program";
    return false;
  }
  programPid_ = program;
  setNonblock(master_);
  lastByte_ = nowMs();
  return true;
}

bool PtySession::running() const {
  if (pid_ <= 0 || status_) return false;
  pollfd p{endFd(), POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

// Handles partial writes and goes on until every byte is taken or a write fails, however long that
// needs; sendSome is the form that does not wait.
bool PtySession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

size_t PtySession::sendSome(std::string_view bytes) {
  for (;;) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

void PtySession::sendLater(std::string bytes, double atMs) {
  auto at = std::upper_bound(later_.begin(), later_.end(), atMs,
                             [](double t, const auto& send) { return t < send.first; });
  later_.insert(at, {atMs, std::move(bytes)});
  sendDue(0);
}

int PtySession::sendDue(int timeoutMs) {
  const double now = nowMs();
  std::size_t due = 0;
  while (due < later_.size() && later_[due].first <= now) send(later_[due++].second);
  later_.erase(later_.begin(), later_.begin() + static_cast<std::ptrdiff_t>(due));
  if (later_.empty()) return timeoutMs;
  const int next = static_cast<int>(later_.front().first - now) + 1;
  return timeoutMs < 0 ? next : std::min(timeoutMs, next);
}

bool PtySession::finishSends(int timeoutMs) {
  const double deadline = nowMs() + timeoutMs;
  while (!later_.empty() && nowMs() < deadline) {
    const int wait = sendDue(static_cast<int>(deadline - nowMs()) + 1);
    if (later_.empty()) break;
    if (closed_ || !readWaiting(wait, nullptr)) usleep(static_cast<useconds_t>(wait) * 1000);
  }
  sendDue(0);
  // The last answers have reached the terminal's input; let its echo come, if any.
  readWaiting(20, nullptr);
  return later_.empty();
}

std::string PtySession::unreadInput() {
  termios t{};
  if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return "(the terminal's modes cannot be read)";
  // Out of canonical mode a part line is readable too; the modes are put back after.
  termios raw = t;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &raw);
  std::string unread;
  char buf[4096];
  for (ssize_t n; (n = read(slave_, buf, sizeof buf)) > 0;)
    unread.append(buf, static_cast<size_t>(n));
  tcsetattr(slave_, TCSANOW, &t);
  return unread;
}

bool PtySession::readWaiting(int timeoutMs, Burst* into) {
  timeoutMs = sendDue(timeoutMs);
  if (closed_) return false;
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  sendDue(0);
  if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP))) return true;
  char buf[65536];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {  // EIO once every holder of the terminal's other side has closed it
      closed_ = true;
      break;
    }
    std::string_view got(buf, static_cast<size_t>(n));
    lastByte_ = nowMs();
    output_.append(got);
    if (into) {
      if (into->bytes.empty()) into->firstMs = lastByte_;
      into->lastMs = lastByte_;
      into->bytes.append(got);
    }
    if (sink_) sink_(got);
  }
  return !closed_;
}

size_t PtySession::pump(int timeoutMs) {
  const size_t before = output_.size();
  readWaiting(timeoutMs, nullptr);
  return output_.size() - before;
}

Burst PtySession::collect(double quietMs, double timeoutMs, const std::function<bool()>& ready) {
  Burst burst;
  const double deadline = nowMs() + timeoutMs;
  for (;;) {
    const double now = nowMs();
    if (now >= deadline) break;
    burst.ready = ready();
    double wait = deadline - now;
    // The quiet period starts only when the condition holds and a byte has come. With quietMs 50,
    // a last byte at 1000 and now at 1030, quietLeft is 20; a byte arriving meanwhile starts the
    // 50 again.
    if (burst.ready && !burst.bytes.empty()) {
      const double quietLeft = quietMs - (now - burst.lastMs);
      if (quietLeft <= 0) break;
      wait = std::min(wait, quietLeft);
    }
    // The cast cuts fractions, so the 1 keeps a remainder of 0.4 ms from becoming a poll of 0 that
    // spins.
    if (!readWaiting(static_cast<int>(wait) + 1, &burst)) break;
  }
  // Asked again because the loop can end on the deadline or a closed terminal right after a read.
  burst.ready = ready();
  return burst;
}

Burst PtySession::drainFor(double ms) {
  Burst burst;
  const double end = nowMs() + ms;
  for (double left; (left = end - nowMs()) > 0;) {
    if (!readWaiting(static_cast<int>(left) + 1, &burst)) {
      // The terminal closed: keep the clock honest without spinning.
      usleep(static_cast<useconds_t>(left * 1000));
      break;
    }
  }
  return burst;
}

double PtySession::quietMs() const {
  return nowMs() - lastByte_;
}

bool PtySession::resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  return ioctl(master_, TIOCSWINSZ, &ws) == 0;
}

// The signal goes to the program alone, not to its process group.
bool PtySession::signal(int sig) {
  return running() && kill(programPid_, sig) == 0;
}

bool PtySession::stopped() const {
  if (!running()) return false;
  FILE* f = fopen(("/proc/" + std::to_string(programPid_) + "/stat").c_str(), "r");
  if (!f) return false;
  char line[512] = {};
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  // The name may itself contain a parenthesis, hence the last one: in "812 (a) b) T 811" end[2] is
  // 'T'. A lower-case 't' is a stop by a tracer.
  const char* end = strrchr(line, ')');  // the state follows the command name
  return n > 0 && end && (end[2] == 'T' || end[2] == 't');
}

// Only threads alive now are listed, so the totals can fall between calls when a thread ends.
ProcessUse PtySession::use() const {
  ProcessUse use;
  const std::string tasks = "/proc/" + std::to_string(programPid_) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return use;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    use.cpuMs += threadCpuMs(task);
    use.switches += threadSwitches(task);
  }
  closedir(dir);
  return use;
}

// Once the shell has ended (or, lingering, told how the program ended): the program's status,
// passed on, and its resources.
bool PtySession::reap() {
  if (status_) return true;
  int ws = 0;
  if (linger_) {
    pollfd p{usePipe_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
  } else if (waitpid(pid_, &ws, WNOHANG) != pid_ || !(WIFEXITED(ws) || WIFSIGNALED(ws))) {
    return false;
  }
  Ended ended;
  const bool told = read(usePipe_, &ended, sizeof ended) == static_cast<ssize_t>(sizeof ended);
  status_ = fromWaitStatus(linger_ ? ended.ws : ws);
  status_->atMs = nowMs();
  status_->usage = told ? ended.use : rusage{};
  return true;
}

std::optional<ExitStatus> PtySession::waitExit(int timeoutMs) {
  if (pid_ <= 0) return std::nullopt;
  const double deadline = nowMs() + timeoutMs;
  while (!reap()) {
    const double left = deadline - nowMs();
    if (left <= 0) return std::nullopt;
    pollfd fds[2] = {{endFd(), POLLIN, 0}, {master_, POLLIN, 0}};
    const nfds_t count = closed_ ? 1 : 2;
    const int wait = sendDue(static_cast<int>(left) + 1);
    if (poll(fds, count, wait) < 0 && errno != EINTR) return std::nullopt;
    sendDue(0);
    if (count == 2 && fds[1].revents != 0) readWaiting(0, nullptr);
    if (fds[0].revents != 0) {
      // Seen to end now; the last output still reaches the sink.
      const double at = nowMs();
      if (reap()) status_->atMs = at;
    }
  }
  while (pump(0) > 0) {
  }
  return status_;
}

std::optional<termios> PtySession::modesNow() const {
  termios t{};
  if (slave_ < 0 || tcgetattr(slave_, &t) != 0) return std::nullopt;
  return t;
}

// Flags are compared before control characters, and only the first difference is told. They print
// in octal: c_lflag going from 10 to 2 reads "c_lflag was 012, now 02".
std::string diffModes(const termios& before, const termios& after) {
  auto flags = [](const char* name, tcflag_t a, tcflag_t b) -> std::string {
    if (a == b) return {};
    char text[128];
    snprintf(text, sizeof text, "%s was %#o, now %#o", name, static_cast<unsigned>(a),
             static_cast<unsigned>(b));
    return text;
  };
  for (auto d : {flags("c_iflag", before.c_iflag, after.c_iflag),
                 flags("c_oflag", before.c_oflag, after.c_oflag),
                 flags("c_cflag", before.c_cflag, after.c_cflag),
                 flags("c_lflag", before.c_lflag, after.c_lflag)}) {
    if (!d.empty()) return d;
  }
  for (int i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) {
      return "c_cc[" + std::to_string(i) + "] was " + std::to_string(before.c_cc[i]) + ", now " +
             std::to_string(after.c_cc[i]);
    }
  }
  return {};
}

}  // namespace testkit
