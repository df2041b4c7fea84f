#pragma once
// The built program on a terminal, as end-to-end tests drive it: a scratch working directory
// (optionally holding a "config"), a chosen TERM and locale, a pseudo-terminal read by a
// terminal emulator, keys sent one at a time, and waits on what the screen shows. Every wait has
// a generous overall timeout and, when it runs out, fails the test with a dump of the screen.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/fixtures.h"
#include "testkit/plain_run.h"
#include "testkit/probe_answers.h"
#include "testkit/pty_session.h"
#include "testkit/scratch_dir.h"
#include "testkit/terminfo.h"
#include "testkit/vterm_screen.h"

namespace testkit {

struct SetupRunOptions {
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";  // LANG and LC_ALL
  int rows = 25;
  int cols = 80;
  std::optional<std::string> config;  // the bytes of "config" before start; none: no file
  std::vector<std::string> prefix;    // run the program through this, e.g. setpriv and its options
  std::string binary;                 // the program to run; SETUP_BINARY when empty
  std::vector<std::string> args;      // the program's arguments
  bool stdinNull = false;
  bool stdoutNull = false;
  // The pseudo-terminal reports no size (0x0, as a serial line); the emulator is rows x cols.
  bool sizeUnknown = false;
  std::vector<std::string> env;  // more environment entries, "NAME=value"
  // What the terminal answers to the program's probe beyond the emulator's device attributes.
  TerminalTraits traits;
  // Keys typed before the program starts (PtySession::typeAhead).
  std::string typedAhead;
  // The shell stays once the program has ended, holding the terminal (PtySession::lingerAfterExit).
  bool shellStays = false;
};

// Generous waits: CI machines are loaded.
constexpr int kWaitMs = 10000;
// Quiet long enough for the program to have read a key and answered it; longer than the
// 50 ms after which a lone Esc counts as the Esc key.
constexpr int kQuietMs = 150;

class SetupTerminal {
 public:
  explicit SetupTerminal(SetupRunOptions options = {});
  ~SetupTerminal();  // ends the program if still running and removes the scratch directory
  SetupTerminal(const SetupTerminal&) = delete;
  SetupTerminal& operator=(const SetupTerminal&) = delete;

  bool start();
  // Starts and waits until the form is painted, with the cursor in field 1, and the output has
  // gone quiet: where most runs begin.
  bool startOnForm();
  const std::string& dir() const { return dir_.path(); }
  const SetupRunOptions& options() const { return options_; }
  VtermScreen& screen() { return screen_; }
  PtySession& pty() { return pty_; }
  const ProbeAnswers& probeAnswers() const { return answers_; }

  // Waits until `ready` holds on the screen; on timeout a test failure naming `what`.
  bool waitFor(const std::function<bool(const VtermScreen&)>& ready, const std::string& what,
               int timeoutMs = kWaitMs);
  // Waits until nothing has arrived for `quietMs`, counted from the call at the earliest, so that
  // what a signal or a key just made the program write has been read.
  bool waitQuiet(int quietMs = kQuietMs, int timeoutMs = kWaitMs);
  bool waitCursor(int row, int col, bool visible = true);
  // The form, fully painted, with the cursor in field 1 (a window of 24 rows shows the footer
  // on its bottom row).
  bool waitForm();
  // The notice of a window too small for the form.
  bool waitNotice();
  // The program stopped (after SIGTSTP) and all it wrote before stopping read.
  bool waitStopped();

  // Sends one key's bytes, then waits until its effect holds or, without a condition, until the
  // output has gone quiet.
  void press(std::string_view key, const std::function<bool(const VtermScreen&)>& effect = {},
             const std::string& what = "");
  // Sends each character of `text` as its own key, each waited for on the cursor's move.
  void type(std::string_view text);

  // New window size for both the pseudo-terminal and the emulator.
  void resize(int rows, int cols);

  std::optional<ExitStatus> waitExit(int timeoutMs = kWaitMs);
  // The terminal's modes differ from those before start: empty when they agree.
  std::string modesChanged() const;
  // Bytes of a file in the scratch directory; nullopt when missing.
  std::optional<std::string> file(const std::string& name = "config") const;
  // Bell bytes (BEL) in the output so far.
  int bells() const;

  // The screen and the tail of the raw output, for failure messages.
  std::string report() const;

 private:
  SetupRunOptions options_;
  ScratchDir dir_{0755};
  PtySession pty_;
  VtermScreen screen_;
  ProbeAnswers answers_;
};

// Environment for a run: TERM, the locale and the options' own entries, nothing else the
// program could pick up.
std::vector<std::string> setupEnvironment(const SetupRunOptions& options);

// A run on the sample values: "config" holds configBytes(sampleValues()).
SetupRunOptions sampleRun();

// The notice of a window too small for the form shows somewhere on the screen.
bool showsNotice(const VtermScreen& s);

// Keys as an xterm sends them in its normal cursor-key mode.
namespace xterm {
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C",
                                  kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F",
                                  kDel = "\x1b[3~", kShiftTab = "\x1b[Z", kBackspace = "\x7f",
                                  kTab = "\t", kEnter = "\r", kEsc = "\x1b", kCtrlC = "\x03";
}  // namespace xterm

}  // namespace testkit
