#include "testkit/piped_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testkit/child_exec.h"

namespace testkit {

namespace {

std::vector<std::string> ownEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

PipedChild::PipedChild(const PipedOptions& options) {
  // Made before the fork: the child calls only async-signal-safe code.
  ExecArgs args(options.argv, options.env.empty() ? ownEnvironment() : options.env);
  bool closed[3] = {false, false, false};
  for (int fd : options.closed)
    if (fd >= 0 && fd <= 2) closed[fd] = true;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    setsid();  // no controlling terminal at all
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // Closed here, never filled with /dev/null: the program must find them closed.
    for (int fd = 0; fd <= 2; ++fd)
      if (closed[fd]) close(fd);
    execWithStreamsAsTheyAre(options.dir, args);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (pid_ < 0) {
    closeFd(in_);
    closeFd(out_);
    closeFd(err_);
    return;
  }
  fcntl(in_, F_SETFL, O_NONBLOCK);
}

PipedChild::~PipedChild() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  closeFd(in_);
  closeFd(out_);
  closeFd(err_);
}

void PipedChild::signal(int sig) const {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void PipedChild::write(const std::string& bytes) {
  queued_ += bytes;
  writeQueued();
}

void PipedChild::closeInput() {
  closeWhenWritten_ = true;
  writeQueued();
}

bool PipedChild::pumpUntil(const std::function<bool()>& ready, int timeoutMs, bool read) {
  const double deadline = nowMs() + timeoutMs;
  while (!ready()) {
    if (nowMs() > deadline || (read && out_ < 0 && err_ < 0)) return false;
    pumpOnce(read);
  }
  return true;
}

bool PipedChild::waitOut(const std::string& text, int timeoutMs) {
  return pumpUntil([&] { return out.find(text) != std::string::npos; }, timeoutMs);
}

bool PipedChild::waitErr(const std::string& text, int timeoutMs) {
  return pumpUntil([&] { return err.find(text) != std::string::npos; }, timeoutMs);
}

std::optional<ExitStatus> PipedChild::wait(int timeoutMs) {
  if (status_ || pid_ <= 0) return status_;
  const double deadline = nowMs() + timeoutMs;
  for (;;) {
    int ws = 0;
    if (waitpid(pid_, &ws, WNOHANG) == pid_) {
      // What it wrote before its end is still in the pipes.
      while ((out_ >= 0 || err_ >= 0) && nowMs() < deadline) pumpOnce(true);
      status_ = fromWaitStatus(ws);
      status_->atMs = nowMs();
      return status_;
    }
    if (nowMs() >= deadline) return std::nullopt;
    pumpOnce(true);
  }
}

void PipedChild::pumpOnce(bool read) {
  pollfd fds[3] = {{read ? out_ : -1, POLLIN, 0},
                   {read ? err_ : -1, POLLIN, 0},
                   {queued_.empty() ? -1 : in_, POLLOUT, 0}};
  if (poll(fds, 3, 20) <= 0) return;
  int* fd[2] = {&out_, &err_};
  std::string* into[2] = {&out, &err};
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || fds[i].revents == 0) continue;
    char buf[65536];
    const ssize_t n = ::read(*fd[i], buf, sizeof buf);
    if (n > 0)
      into[i]->append(buf, static_cast<std::size_t>(n));
    else
      closeFd(*fd[i]);
  }
  if (fds[2].fd >= 0 && fds[2].revents != 0) writeQueued();
}

void PipedChild::writeQueued() {
  if (in_ < 0) return;
  if (!queued_.empty()) {
    // The program may have ended or closed its input: its closed pipe must not end the test.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    const ssize_t n = ::write(in_, queued_.data(), queued_.size());
    const int error = errno;
    sigaction(SIGPIPE, &before, nullptr);
    if (n > 0) queued_.erase(0, static_cast<std::size_t>(n));
    if (n < 0 && error != EAGAIN && error != EINTR) queued_.clear();  // it takes no more
  }
  if (closeWhenWritten_ && queued_.empty()) closeFd(in_);
}

}  // namespace testkit
