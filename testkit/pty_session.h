#pragma once
// A program run in a pseudo-terminal, driven from outside the way an operator's terminal drives
// it: chosen environment, working directory and window size; keys written; output read with a
// timeout, each piece timed as it arrives; window resized; signals sent; its CPU use watched; exit
// status, resource use and the terminal's modes observed afterwards.

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testkit {

// Monotonic milliseconds.
double nowMs();

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is a path
  std::vector<std::string> env;   // the child's whole environment
  std::string dir;                // working directory of the child
  int rows = 25;
  int cols = 80;
  // Take standard input or output off the terminal (to /dev/null); the rest stays on it.
  bool stdinNull = false;
  bool stdoutNull = false;
};

// How a child ended: exactly one of `code` and `signal` is set.
struct ExitStatus {
  std::optional<int> code;    // exited with this status
  std::optional<int> signal;  // killed by this signal
  double atMs = 0;            // nowMs() when the end was seen
  rusage usage{};             // the program's own, peak resident size included
  std::string describe() const;
};

// What arrived between two moments: the bytes, and when the first and the last of them came.
struct Burst {
  std::string bytes;
  double firstMs = 0;  // nowMs(); 0 when nothing came
  double lastMs = 0;
  bool ready = false;  // the caller's condition held at the end
};

// CPU time and context switches of a running process, summed over its threads.
struct ProcessUse {
  double cpuMs = 0;
  long switches = 0;  // voluntary + involuntary
};

class PtySession {
 public:
  using Sink = std::function<void(std::string_view)>;

  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();  // a child still running is killed and reaped

  // Starts the child on a fresh terminal whose modes are the kernel's defaults. Every byte read
  // later goes to `sink`. False with `error` set when the terminal or the child cannot be made.
  bool start(const PtyOptions& options, Sink sink, std::string* error);
  // Before start: bytes that wait on the terminal's input when the program starts, as keys typed
  // at the prompt while an earlier command ran.
  void typeAhead(std::string bytes) { typedAhead_ = std::move(bytes); }
  // Before start: the shell stays once the program has ended, keeping the terminal as a shell
  // does between commands, until the session ends.
  void lingerAfterExit() { linger_ = true; }

  // The program's process id. It runs as a foreground job under a minimal shell, so that
  // stopping and continuing it behaves as at an operator's prompt.
  pid_t pid() const { return programPid_; }
  double startedMs() const { return startedMs_; }
  // Started and not yet seen to end.
  bool running() const;

  // Writes bytes to the terminal's input, as typed.
  bool send(std::string_view bytes);
  // Writes what the terminal's input takes now, without waiting; the number of bytes written.
  size_t sendSome(std::string_view bytes);
  // Writes `bytes` at nowMs() `atMs` (or at once when that has passed), as a terminal's answer
  // comes back over a slow link: sent by whichever read or wait of this session is under way
  // then, in the order asked.
  void sendLater(std::string bytes, double atMs);
  // Reads output until everything sendLater holds has been written, or `timeoutMs` has passed;
  // also after the program has ended, the terminal kept open as a shell keeps it.
  bool finishSends(int timeoutMs);
  // What waits on the terminal's input, read by nobody: what the shell would read next.
  std::string unreadInput();

  // Reads what is waiting, waiting at most `timeoutMs` for the first byte. Returns the number
  // of bytes read (0 on timeout or once the child is gone and nothing is left).
  size_t pump(int timeoutMs);
  // Reads until `ready()` holds and then nothing more has come for `quietMs`, or until
  // `timeoutMs` has passed, or the terminal closes. `ready` is checked after each read.
  Burst collect(double quietMs, double timeoutMs, const std::function<bool()>& ready);
  // Keeps reading for `ms`; returns what came.
  Burst drainFor(double ms);

  // Milliseconds since the last byte arrived (since start when none has).
  double quietMs() const;
  // Every byte the child has written so far.
  const std::string& output() const { return output_; }

  // New window size: the child gets SIGWINCH from the kernel.
  bool resize(int rows, int cols);
  bool signal(int sig);
  // The program is stopped (SIGTSTP, SIGSTOP) and not yet continued.
  bool stopped() const;
  ProcessUse use() const;

  // Reads output until the child ends or `timeoutMs` passes; the status once it has ended.
  std::optional<ExitStatus> waitExit(int timeoutMs);

  // The terminal's modes before the child started, and now (also valid after it has ended).
  const termios& modesAtStart() const { return modesAtStart_; }
  std::optional<termios> modesNow() const;

 private:
  // One read of what is waiting, into `into` when given; false once the terminal has closed.
  bool readWaiting(int timeoutMs, Burst* into);
  bool reap();
  // Writes what sendLater holds and is due; the wait until the next one is due, capped at
  // `timeoutMs` (-1: none).
  int sendDue(int timeoutMs);
  // Readable once the program has ended.
  int endFd() const { return linger_ ? usePipe_ : pidfd_; }

  int master_ = -1;
  int slave_ = -1;    // kept open so the modes stay readable and no output is lost at exit
  int pidfd_ = -1;    // readable once the shell has ended
  int usePipe_ = -1;  // the shell writes the program's resource use here as it ends
  pid_t pid_ = -1;    // the shell; it ends as the program ended
  pid_t programPid_ = -1;
  bool closed_ = false;
  std::optional<ExitStatus> status_;
  termios modesAtStart_{};
  std::string output_;
  std::string typedAhead_;
  bool linger_ = false;
  std::vector<std::pair<double, std::string>> later_;  // by time due
  double startedMs_ = 0;
  double lastByte_ = 0;
  Sink sink_;
};

// The modes that matter to an operator's shell: input, output, local flags and the control
// characters. Empty when they agree; otherwise a description of the first difference.
std::string diffModes(const termios& before, const termios& after);

}  // namespace testkit
