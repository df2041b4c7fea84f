#include "testkit/setup_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testkit/answering_terminal.h"

namespace testkit {

// The entries of options.env go last and are appended, not merged: a name that is already in the
// list then stands there twice.
std::vector<std::string> setupEnvironment(const SetupRunOptions& options) {
  std::vector<std::string> env = {"TERM=" + options.term, "LANG=" + options.lang,
                                  "LC_ALL=" + options.lang, "PATH=/usr/bin:/bin"};
  // In a sanitizer build the program is checked too; its crash handling stays its own, so
  // that a crash signal is seen as the program handles it.
  std::string asan = "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
  // Options from outside follow the defaults after a colon. The sanitizer lets a later setting
  // win, so handle_segv=1 set outside overrides the 0 above.
  if (const char* more = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + more;
  env.push_back(asan);
  if (const char* ubsan = std::getenv("UBSAN_OPTIONS"))
    env.push_back(std::string("UBSAN_OPTIONS=") + ubsan);
  env.insert(env.end(), options.env.begin(), options.env.end());
  return env;
}

SetupRunOptions sampleRun() {
  SetupRunOptions o;
  o.config = configBytes(sampleValues());
  return o;
}

// Searches each row for a fixed part of the notice, so its position does not matter; the part must
// stand whole on one row.
bool showsNotice(const VtermScreen& s) {
  for (int r = 1; r <= s.rows(); ++r) {
    if (s.text(r).find("80x23 needed.") != std::string::npos) return true;
  }
  return false;
}

// The screen and the answers are built from options_, not from the parameter, which has been moved
// from by then. This relies on options_ being declared before them in the class.
SetupTerminal::SetupTerminal(SetupRunOptions options)
    : options_(std::move(options)),
      screen_(options_.rows, options_.cols),
      answers_(options_.traits) {
  if (options_.config && !writeFile(dir_ / "config", *options_.config)) {
    ADD_FAILURE() << "cannot write " << (dir_ / "config");
  }
}

// The program is killed and waited for here, before the members are destroyed, so that it is no
// longer at work in the scratch directory when that goes.
SetupTerminal::~SetupTerminal() {
  if (pty_.running()) {
    pty_.signal(SIGKILL);
    pty_.waitExit(kWaitMs);
  }
}

bool SetupTerminal::start() {
  if (dir_.path().empty()) {
    ADD_FAILURE() << "no scratch directory";
    return false;
  }
  PtyOptions o;
  o.argv = options_.prefix;
  o.argv.push_back(options_.binary.empty() ? std::string(SETUP_BINARY) : options_.binary);
  o.argv.insert(o.argv.end(), options_.args.begin(), options_.args.end());
  o.env = setupEnvironment(options_);
  o.dir = dir_.path();
  o.rows = options_.sizeUnknown ? 0 : options_.rows;
  o.cols = options_.sizeUnknown ? 0 : options_.cols;
  o.stdinNull = options_.stdinNull;
  o.stdoutNull = options_.stdoutNull;
  pty_.typeAhead(options_.typedAhead);
  if (options_.shellStays) pty_.lingerAfterExit();
  std::string error;
  if (!pty_.start(o, answeringSink(pty_, screen_, answers_), &error)) {
    ADD_FAILURE() << "cannot start " << SETUP_BINARY << ": " << error;
    return false;
  }
  return true;
}

bool SetupTerminal::waitFor(const std::function<bool(const VtermScreen&)>& ready,
                            const std::string& what, int timeoutMs) {
  const double deadline = nowMs() + timeoutMs;
  for (;;) {
    // The condition is tested before the deadline, so it is looked at once even with a timeout of
    // 0.
    if (ready(screen_)) return true;
    if (nowMs() >= deadline) break;
    // An ended program alone does not end the wait: output still left is pumped first. The
    // condition is then tested a last time, since it may depend on more than the screen, as in
    // waitStopped().
    if (pty_.pump(20) == 0 && !pty_.running()) {
      if (ready(screen_)) return true;
      break;  // the program has ended: nothing more will come
    }
  }
  ADD_FAILURE() << "timed out waiting for " << what
                << (pty_.running() ? "" : " (the program has ended)") << "\n"
                << report();
  return false;
}

// Each step runs only if the one before succeeded, so a failed start does not also wait for a
// form.
bool SetupTerminal::startOnForm() {
  return start() && waitForm() && waitQuiet();
}

bool SetupTerminal::waitQuiet(int quietMs, int timeoutMs) {
  const double called = nowMs();
  const double deadline = called + timeoutMs;
  // Silence before the call does not count. If the last output came 500 ms ago, the smaller value
  // is still 0 at first, and the loop pumps until 150 ms have passed since the call.
  while (std::min(pty_.quietMs(), nowMs() - called) < quietMs) {
    if (nowMs() >= deadline) {
      ADD_FAILURE() << "the output never went quiet\n" << report();
      return false;
    }
    pty_.pump(10);
  }
  return true;
}

bool SetupTerminal::waitCursor(int row, int col, bool visible) {
  return waitFor(
      [&](const VtermScreen& s) {
        return s.cursorRow() == row && s.cursorCol() == col && s.cursorVisible() == visible;
      },
      "the cursor " + std::string(visible ? "shown" : "hidden") + " at row " + std::to_string(row) +
          ", col " + std::to_string(col));
}

// Checks the title at the top as well as the last thing painted, so a half-painted form does not
// pass. The footer is sought on the bottom row, but no lower than row 25: row 24 in a 24-row
// window, row 25 in a 40-row one.
bool SetupTerminal::waitForm() {
  return waitFor(
      [](const VtermScreen& s) {
        // The last thing painted: the footer, or in a 23-row window the last label.
        const bool lastRow =
            s.rows() == 23 ? s.text(23, 20, 22) == "Response File Pathname"
                           : s.text(std::min(s.rows(), 25), 55, 24) == "Quillorant International";
        return s.cursorVisible() && s.cursorRow() == 3 && s.cursorCol() == 55 && lastRow &&
               s.text(1, 24, 31) == "VORN Tessaline Set Up Procedure";
      },
      "the form with the cursor in field 1");
}

bool SetupTerminal::waitNotice() {
  return waitFor(showsNotice, "the notice of a window too small");
}

bool SetupTerminal::waitStopped() {
  return waitFor([this](const VtermScreen&) { return pty_.stopped(); }, "the stop") && waitQuiet();
}

void SetupTerminal::press(std::string_view key,
                          const std::function<bool(const VtermScreen&)>& effect,
                          const std::string& what) {
  // Taken before the key is sent, so that even an immediate answer counts as new output.
  const size_t before = pty_.output().size();
  const double sent = nowMs();
  pty_.send(key);
  const double deadline = sent + kWaitMs;
  for (;;) {
    const bool answered = pty_.output().size() > before;
    const double quiet = std::min(pty_.quietMs(), nowMs() - sent);
    // Without a condition only the timing decides: 40 ms of quiet after some output, or kQuietMs
    // with none.
    const bool holds = !effect || effect(screen_);
    // Output after the key means the program has shown its answer and waits again; a key that
    // changes nothing on the screen can only be waited for by quiet.
    if (holds && ((answered && quiet >= 40) || quiet >= kQuietMs)) return;
    if (nowMs() >= deadline || !pty_.running()) {
      // A key may end the program, or the output may never go quiet; neither is a failure as long
      // as the effect is there.
      if (holds) return;
      ADD_FAILURE() << "after the key \"" << testing::PrintToString(std::string(key))
                    << "\": timed out waiting for " << (what.empty() ? "its effect" : what) << "\n"
                    << report();
      return;
    }
    pty_.pump(10);
  }
}

// Works byte by byte, so the text must be ASCII. Each character is expected in the cell where the
// cursor stood before the key, with lower case shown as upper: 'a' is awaited as 'A'.
void SetupTerminal::type(std::string_view text) {
  for (char c : text) {
    const int row = screen_.cursorRow(), col = screen_.cursorCol();
    const char shown = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    press(
        std::string_view(&c, 1),
        [=](const VtermScreen& s) { return s.ch(row, col) == static_cast<char32_t>(shown); },
        std::string("'") + shown + "' at row " + std::to_string(row) + ", col " +
            std::to_string(col));
  }
}

void SetupTerminal::resize(int rows, int cols) {
  // The emulator changes first, so that what the program paints for the new size meets a screen of
  // that size.
  screen_.resize(rows, cols);
  pty_.resize(rows, cols);
}

std::optional<ExitStatus> SetupTerminal::waitExit(int timeoutMs) {
  auto status = pty_.waitExit(timeoutMs);
  if (!status) ADD_FAILURE() << "the program did not end\n" << report();
  return status;
}

std::string SetupTerminal::modesChanged() const {
  auto now = pty_.modesNow();
  // Unreadable modes give a text, not an empty string, so they cannot pass for unchanged ones.
  if (!now) return "the terminal's modes cannot be read";
  return diffModes(pty_.modesAtStart(), *now);
}

std::optional<std::string> SetupTerminal::file(const std::string& name) const {
  std::ifstream f(dir_ / name, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int SetupTerminal::bells() const {
  return screen_.bells();
}

std::string SetupTerminal::report() const {
  const std::string& out = pty_.output();
  const size_t tail = 800;
  std::string raw = out.size() > tail ? out.substr(out.size() - tail) : out;
  std::string escaped;
  // Read as unsigned, so that UTF-8 bytes from 0x80 up are kept as they are; as negative values
  // they would be taken for control characters. ESC [ A appears as \e[A, and a carriage return as
  // \x0d.
  for (unsigned char c : raw) {
    if (c == 0x1b) {
      escaped += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02x", c);
      escaped += hex;
    } else {
      escaped += static_cast<char>(c);
    }
  }
  return screen_.dump() + "last output bytes (" + std::to_string(out.size()) +
         " in all): " + escaped + "\n";
}

}  // namespace testkit
