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

#include "tests/e2e/pty_session.h"
#include "tests/e2e/vterm_screen.h"

struct SetupRunOptions {
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";  // LANG and LC_ALL
  int rows = 25;
  int cols = 80;
  std::optional<std::string> config;  // the bytes of "config" before start; none: no file
  std::vector<std::string> prefix;    // run the program through this, e.g. setpriv and its options
  std::string binary;                 // the program to run; SETUP_BINARY when empty
  bool stdinNull = false;
  bool stdoutNull = false;
  // The pseudo-terminal reports no size (0x0, as a serial line); the emulator is rows x cols.
  bool sizeUnknown = false;
  std::vector<std::string> env;  // more environment entries, "NAME=value"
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
  const std::string& dir() const { return dir_; }
  const SetupRunOptions& options() const { return options_; }
  VtermScreen& screen() { return screen_; }
  PtySession& pty() { return pty_; }

  // Waits until `ready` holds on the screen; on timeout a test failure naming `what`.
  bool waitFor(const std::function<bool(const VtermScreen&)>& ready, const std::string& what,
               int timeoutMs = kWaitMs);
  // Waits until nothing has arrived for `quietMs`.
  bool waitQuiet(int quietMs = kQuietMs, int timeoutMs = kWaitMs);
  bool waitCursor(int row, int col, bool visible = true);
  // The form, fully painted, with the cursor in field 1 (a window of 24 rows shows the footer
  // on its bottom row).
  bool waitForm();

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
  std::string dir_;
  PtySession pty_;
  VtermScreen screen_;
};

// Environment for a run: TERM, the locale and the options' own entries, nothing else the
// program could pick up.
std::vector<std::string> setupEnvironment(const SetupRunOptions& options);

// A fresh scratch directory (mode 0755) for one run, holding `config` when given.
std::string makeScratchDir(const std::optional<std::string>& config);
void removeScratchDir(const std::string& dir);

// The thirteen values as the program saves them: each followed by CR LF.
std::string configBytes(const std::vector<std::string>& values);
// Thirteen values that pass every field's check, with two hidden lines that must survive.
std::vector<std::string> sampleValues();
// The names in a directory, sorted: a save must leave nothing behind but "config".
std::vector<std::string> listDir(const std::string& dir);

// A string capability of terminfo's entry for `term`; empty where it has none.
std::string terminfoString(const std::string& term, const char* capname);

// Keys as an xterm sends them in its normal cursor-key mode.
namespace xterm {
inline constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C",
                                  kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F",
                                  kDel = "\x1b[3~", kShiftTab = "\x1b[Z", kBackspace = "\x7f",
                                  kTab = "\t", kEnter = "\r", kEsc = "\x1b", kCtrlC = "\x03";
}  // namespace xterm

// A PC colour pair as the terminal shows a cell: the terminal's palette index mapped back to the
// PC's (ANSI red 1 is PC 4, ANSI yellow 3 is PC 6, ...), bold on a dark colour read as its bright
// form, the terminal's default foreground and background read as the program's normal colours
// (7 on 0). Reverse video is left as the flag it is.
struct PcColours {
  int fg = 7;
  int bg = 0;
  bool operator==(const PcColours&) const = default;
};
PcColours pcColours(const TermCell& cell);
