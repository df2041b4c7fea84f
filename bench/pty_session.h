#pragma once
// One command run in a pseudo-terminal of a fixed size: what it writes is read back with the time
// each piece arrived, keys are written to it, and its CPU use and exit are observed from outside.

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Seconds on the monotonic clock.
double monotonicSeconds();

// What arrived between two moments: the bytes, and when the first and the last of them came.
struct Burst {
  std::string bytes;
  double first = 0;  // monotonic seconds; 0 when nothing came
  double last = 0;
  bool ready = false;  // the caller's condition held at the end
};

// CPU time and context switches of a running process, summed over its threads.
struct ProcessUse {
  double cpuSeconds = 0;
  long switches = 0;  // voluntary + involuntary
};

struct ExitReport {
  bool exited = false;
  double when = 0;  // monotonic seconds at which the process was seen to end
  int status = 0;   // as from wait4
  struct rusage usage {};
};

class PtySession {
 public:
  using Sink = std::function<void(const std::string&)>;

  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();  // a child still running is killed and reaped

  // Starts argv (argv[0] a path) with exactly `env`, in `dir`, on a rows x cols terminal. Every
  // byte read later is also handed to `sink`. Returns false with `error` set.
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& dir, int rows, int cols, Sink sink, std::string* error);

  pid_t pid() const { return pid_; }
  double started() const { return started_; }

  // Writes bytes to the terminal's input; returns the time just before the write.
  double send(const std::string& bytes);

  // Reads until `ready()` holds and then nothing more has come for `quiet` seconds, or until
  // `timeout` seconds have passed, or the terminal closes. `ready` is checked after each read.
  Burst collect(double quiet, double timeout, const std::function<bool()>& ready);

  // Keeps reading (and discarding into the sink) for `seconds`; returns what came.
  Burst drainFor(double seconds);

  ProcessUse use() const;

  // Waits up to `timeout` seconds for the process to end, reading its output meanwhile.
  ExitReport waitExit(double timeout);

 private:
  bool readOnce(int timeoutMs, Burst* into);  // false once the terminal is closed

  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool closed_ = false;
  double started_ = 0;
  Sink sink_;
};
