#include "testkit/child_exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace testkit {

ExecArgs::ExecArgs(std::vector<std::string> a, std::vector<std::string> e)
    : argv(std::move(a)), env(std::move(e)) {
  for (auto& s : argv) argvp.push_back(s.data());
  argvp.push_back(nullptr);
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
}

ExecArgs::ExecArgs(const PtyOptions& o) : ExecArgs(o.argv, o.env) {}

void execChild(const PtyOptions& o, ExecArgs& args) {
  int null = open("/dev/null", O_RDWR);
  if (o.stdinNull) dup2(null, 0);
  if (o.stdoutNull) dup2(null, 1);
  if (null > 2) close(null);
  execWithStreamsAsTheyAre(o.dir, args);
}

void execWithStreamsAsTheyAre(const std::string& dir, ExecArgs& args) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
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
