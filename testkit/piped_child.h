#pragma once
// A program run with its standard input, output and error on pipes of the test, in a session of
// its own and so without a terminal: input written as it is taken, output read as it comes (or
// left unread, as a reader that has stopped), signals sent, its end waited for. Chosen standard
// descriptors can start closed, as `<&-` and `>&-` leave them.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testkit/pty_session.h"

namespace testkit {

struct PipedOptions {
  std::vector<std::string> argv;  // argv[0] is a path
  std::vector<std::string> env;   // the child's whole environment; empty: this process's own
  std::string dir;                // working directory of the child; empty: this one
  std::vector<int> closed;        // of 0, 1 and 2: closed when the program starts
};

class PipedChild {
 public:
  explicit PipedChild(const PipedOptions& options);
  ~PipedChild();  // a child still running is killed
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig) const;

  // Queued for standard input and written as the program takes it, while any of the waits
  // below runs. A program that has stopped reading or has ended takes no more: no SIGPIPE here.
  void write(const std::string& bytes);
  // Closes standard input once everything queued has been written.
  void closeInput();

  // Writes and reads until `ready` holds, the output has closed or `timeoutMs` has passed;
  // whether `ready` held. With `read` false the output is left waiting in its pipes.
  bool pumpUntil(const std::function<bool()>& ready, int timeoutMs, bool read = true);
  // Until standard output, or error, holds `text`; whether it does.
  bool waitOut(const std::string& text, int timeoutMs);
  bool waitErr(const std::string& text, int timeoutMs);
  // Writes and reads until the program ends and its output is read to the end; its status, or
  // none when it had not ended within `timeoutMs`.
  std::optional<ExitStatus> wait(int timeoutMs);

  std::string out, err;

 private:
  // One round of at most 20 ms: what is waiting read (when `read`), what is queued written.
  void pumpOnce(bool read);
  void writeQueued();

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string queued_;
  bool closeWhenWritten_ = false;
  std::optional<ExitStatus> status_;
};

}  // namespace testkit
