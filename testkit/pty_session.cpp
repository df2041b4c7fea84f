#include "testkit/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef SETUP_BINARY
#define SETUP_BINARY "setup"
#endif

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

ExitStatus fromWaitStatus(int ws) {
  ExitStatus s;
  if (WIFEXITED(ws)) s.code = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) s.signal = WTERMSIG(ws);
  return s;
}

// argv and envp for execve, built before fork so the child only calls async-signal-safe code.
struct ExecArgs {
  std::vector<std::string> argv, env;
  std::vector<char*> argvp, envp;
  explicit ExecArgs(const PtyOptions& o) : argv(o.argv), env(o.env) {
    if (argv.empty()) argv.push_back(SETUP_BINARY);
    for (auto& a : argv) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// In the child: signals as a shell leaves them for a new program, then the program itself.
[[noreturn]] void execChild(const PtyOptions& o, ExecArgs& args) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) _exit(126);
  int null = open("/dev/null", O_RDWR);
  if (o.stdinNull) dup2(null, 0);
  if (o.stdoutNull) dup2(null, 1);
  if (null > 2) close(null);
  execve(args.argvp[0], args.argvp.data(), args.envp.data());
  _exit(127);
}

// In the child that owns the new terminal: what a job-control shell does for a foreground job.
// The program gets its own process group in the foreground, with its parent in the same session,
// so stop signals work as under a shell. The shell passes on how the program ended.
[[noreturn]] void actAsShell(const PtyOptions& o, ExecArgs& args, int pidPipe) {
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
  int ws = 0;
  while (waitpid(program, &ws, 0) < 0 && errno == EINTR) {
  }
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

}  // namespace

PtySession::~PtySession() {
  if (running()) {
    if (programPid_ > 0) kill(programPid_, SIGKILL);
    kill(pid_, SIGKILL);
    int ws = 0;
    waitpid(pid_, &ws, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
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
  ExecArgs args(options);
  int pidPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  pid_ = fork();
  if (pid_ < 0) {
    *error = std::string("fork: ") + strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    close(master_);
    close(pidPipe[0]);
    if (login_tty(dup(slave_)) != 0) _exit(125);
    actAsShell(options, args, pidPipe[1]);
  }
  close(pidPipe[1]);
  pid_t program = -1;
  ssize_t got = -1;
  do {
    got = read(pidPipe[0], &program, sizeof program);
  } while (got < 0 && errno == EINTR);
  close(pidPipe[0]);
  if (got != static_cast<ssize_t>(sizeof program)) {
    *error = "the child could not start the program";
    return false;
  }
  programPid_ = program;
  setNonblock(master_);
  lastByte_ = nowMs();
  return true;
}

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

size_t PtySession::pump(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) return 0;
  size_t total = 0;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view got(buf, static_cast<size_t>(n));
    output_.append(got);
    if (sink_) sink_(got);
    total += static_cast<size_t>(n);
  }
  if (total > 0) lastByte_ = nowMs();
  return total;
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
  const char* end = strrchr(line, ')');  // the state follows the command name
  return n > 0 && end && (end[2] == 'T' || end[2] == 't');
}

bool PtySession::reap(bool block) {
  if (status_ || pid_ <= 0) return status_.has_value();
  int ws = 0;
  pid_t r = waitpid(pid_, &ws, block ? 0 : WNOHANG);
  if (r == pid_ && (WIFEXITED(ws) || WIFSIGNALED(ws))) status_ = fromWaitStatus(ws);
  return status_.has_value();
}

std::optional<ExitStatus> PtySession::waitExit(int timeoutMs) {
  const double deadline = nowMs() + timeoutMs;
  while (!reap(false)) {
    if (nowMs() >= deadline) return std::nullopt;
    pump(10);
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

PlainRun runWithoutTerminal(const PtyOptions& options, bool pipeInput, int timeoutMs) {
  PlainRun run;
  int out[2], err[2], in[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
  if (pipeInput && pipe2(in, O_CLOEXEC) != 0) return run;
  ExecArgs args(options);
  PtyOptions childOptions = options;
  childOptions.stdinNull = !pipeInput;
  childOptions.stdoutNull = false;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal at all
    if (pipeInput) dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execChild(childOptions, args);
  }
  close(out[1]);
  close(err[1]);
  if (pipeInput) {
    close(in[0]);
    // An Esc waiting on the pipe: it must not be taken as a key.
    if (write(in[1], "\x1b", 1) < 0) {
    }
    close(in[1]);
  }
  const double deadline = nowMs() + timeoutMs;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && nowMs() < deadline) {
    if (poll(fds, 2, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int ws = 0;
  pid_t reaped = 0;
  while ((reaped = waitpid(pid, &ws, WNOHANG)) == 0 && nowMs() < deadline) usleep(5000);
  if (reaped == pid) {
    run.status = fromWaitStatus(ws);
  } else {
    kill(pid, SIGKILL);
    waitpid(pid, &ws, 0);
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  return run;
}
