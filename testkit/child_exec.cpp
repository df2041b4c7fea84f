#include "testkit/child_exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testkit {

ExecArgs::ExecArgs(const PtyOptions& o) : argv(o.argv), env(o.env) {
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
}

void execChild(const PtyOptions& o, ExecArgs& args) {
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

ExitStatus fromWaitStatus(int ws) {
  ExitStatus s;
  if (WIFEXITED(ws)) s.code = WEXITSTATUS(ws);
  if (WIFSIGNALED(ws)) s.signal = WTERMSIG(ws);
  return s;
}

}  // namespace testkit
