#pragma once
// Starting a program in a forked child, for the pseudo-terminal session and the plain run: its
// arguments and environment made before the fork, so that the child calls only
// async-signal-safe code.

#include <string>
#include <vector>

#include "testkit/pty_session.h"

namespace testkit {

struct ExecArgs {
  std::vector<std::string> argv, env;
  std::vector<char*> argvp, envp;
  ExecArgs(std::vector<std::string> argv, std::vector<std::string> env);
  explicit ExecArgs(const PtyOptions& o);
};

// In the child: signals as a shell leaves them for a new program, the working directory and the
// standard streams the options ask for, then the program itself.
[[noreturn]] void execChild(const PtyOptions& o, ExecArgs& args);

// The same with the standard streams left as they are: signals, the working directory (none
// when empty), then the program.
[[noreturn]] void execWithStreamsAsTheyAre(const std::string& dir, ExecArgs& args);

// How a child ended, from its wait status.
ExitStatus fromWaitStatus(int ws);

}  // namespace testkit
