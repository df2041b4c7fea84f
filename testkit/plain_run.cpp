#include "testkit/plain_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/child_exec.h"

namespace testkit {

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
    // An Esc waiting on the pipe: it must not be taken as a key. The program may have refused to
    // start already: its closed pipe must not end this process with SIGPIPE.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    if (write(in[1], "\x1b", 1) < 0) {
    }
    sigaction(SIGPIPE, &before, nullptr);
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

}  // namespace testkit
