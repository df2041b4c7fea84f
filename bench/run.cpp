#include "bench/run.h"

#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string_view>

#include "bench/byte_floor.h"
#include "testkit/answering_terminal.h"
#include "testkit/fixtures.h"
#include "testkit/probe_answers.h"
#include "testkit/pty_session.h"
#include "testkit/scratch_dir.h"
#include "testkit/vterm_screen.h"

namespace bench {

namespace {

using testkit::Burst;
using testkit::NamedKey;

// The emulator and the pseudo-terminal both take this size; if they differed, the program would
// lay out its screen for another shape than the snapshots record.
constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr double kFirstScreenQuietMs = 200;
constexpr double kKeyQuietMs = 100;

// The form's eleven fields, in file order: their widths and plausible values.
struct Field {
  // `value` goes into the config file and dialog's form, and the first one is also searched for on
  // the screen. `width` is used only for dialog's form.
  int width;
  const char* value;
};
const Field kFields[] = {
    {25, "18005550142"},
    {25, "9,16135550199"},
    {25, "1-416-555-0123"},
    {1, "1"},
    {4, "2400"},
    {1, "Y"},
    {1, "N"},
    {15, "TSL-0042-77810"},
    {1, "Y"},
    {25, "C:\\VORN\\DATA\\INQUIRY.DAT"},
    {25, "C:\\VORN\\DATA\\RESPONSE.DAT"},
};
// These have no field in dialog's form. They are part of the expected file, so checkSaved also
// tests that a save keeps them.
const char* const kHiddenLines[] = {"X25PAD=ON", "TIMEOUT=30"};

// The fields' values with `firstValue` in field 1, then the two hidden lines.
std::string configWith(const std::string& firstValue) {
  // Builds 13 values, 11 fields and then 2 hidden lines; the order is that of the file.
  std::vector<std::string> values;
  for (const Field& f : kFields) values.push_back(f.value);
  values[0] = firstValue;
  values.insert(values.end(), std::begin(kHiddenLines), std::end(kHiddenLines));
  return testkit::configBytes(values);
}

// A fixed environment keeps the host's locale and terminal type from changing what is drawn.
std::vector<std::string> baseEnv(const std::string& home) {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home, "TERM=xterm-256color",
          "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
}

std::string escaped(std::string_view bytes) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up out of the control-character test, so UTF-8 text
  // passes through. ESC becomes \e and byte 7 becomes \x07; a newline is written as \n followed by
  // a real line break.
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Text is looked for within single rows, so a string wrapped over two rows is not found.
bool screenShows(const Snapshot& s, const std::string& text) {
  for (int r = 0; r < s.rows; ++r) {
    if (s.rowText(r).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A subject on the emulator, in a scratch directory holding the benchmark's "config".
struct Terminal {
  testkit::ScratchDir scratch;
  testkit::VtermScreen screen{kRows, kCols};
  testkit::PtySession session;
  testkit::ProbeAnswers answers;

  explicit Terminal(bool keyboardProtocol)
      : answers(testkit::TerminalTraits{
            .keyboardProtocol = keyboardProtocol, .version = {}, .answers = true}) {}

  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             std::string* error) {
    if (scratch.path().empty()) {
      *error = "cannot make a scratch directory";
      return false;
    }
    testkit::writeFile(scratch / "config", configWith(kFields[0].value));
    testkit::PtyOptions o{argv, baseEnv(scratch.path()), scratch.path(), kRows, kCols};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return session.start(o, testkit::answeringSink(session, screen, answers), error);
  }
  Snapshot snapshot() const { return snapshotOf(screen); }
  // Esc as the terminal sends it now.
  std::string escBytes() {
    return answers.flags() == 1 ? std::string(testkit::kProtocolEsc)
                                : screen.keyBytes(NamedKey::kEsc);
  }
};

// Drives one subject through one run.
class Run {
 public:
  // Subject and options are kept by reference and must outlive the Run.
  Run(const Subject& subject, const Options& options, bool transcript)
      : subject_(subject),
        options_(options),
        transcript_(transcript),
        t_(subject.keyboardProtocol) {}

  RunResult go() {
    RunResult result;
    if (!t_.start(subject_.argv, subject_.env, &result.note)) return result;
    if (!firstScreen(&result)) return result;
    // Typing must come before the moves, while the cursor is still in field 1. The config is
    // compared only after Esc, when the program should have ended and written it.
    typeCharacters(&result);
    moveFields(&result);
    idle(&result);
    escape(&result);
    if (subject_.ours) checkSaved(&result);
    result.ok = result.note.empty();
    return result;
  }

 private:
  bool atFieldOne() const {
    if (!t_.screen.cursorVisible()) return false;
    // This is the same place that typeCharacters reads as row 2, column 54, counting from 0. The
    // value is tested as well because the cursor may arrive before the text is painted.
    if (subject_.ours && (t_.screen.cursorRow() != 3 || t_.screen.cursorCol() != 55)) return false;
    return screenShows(t_.snapshot(), kFields[0].value);
  }

  void log(RunResult* result, const std::string& what, const std::string& bytes) {
    if (transcript_) result->transcript += "== " + what + "\n" + escaped(bytes) + "\n";
  }

  bool firstScreen(RunResult* result) {
    Burst b = t_.session.collect(kFirstScreenQuietMs, 10000, [this] { return atFieldOne(); });
    log(result, "first screen", b.bytes);
    // Stored before the check so that a failed run still shows what was on the screen.
    result->firstScreen = t_.snapshot();
    if (!b.ready) {
      // The short wait tells a program that has ended from one that is still running without a
      // finished screen.
      auto exit = t_.session.waitExit(500);
      result->note =
          exit ? "ended (" + exit->describe() + ") before its first screen: " + escaped(b.bytes)
               : "no finished first screen within 10 s";
      return false;
    }
    result->firstBytes = static_cast<double>(b.bytes.size());
    // Measured to the last byte, so the quiet period is left out: a start at 1000 ms and a last
    // byte at 1012 ms give 12 ms, although collect returns later.
    result->firstMs = b.lastMs - t_.session.startedMs();
    result->ownFloor = static_cast<double>(firstScreenFloor(result->firstScreen));
    return true;
  }

  // Sends `key` and collects the answer, with the time it was sent.
  Burst press(const std::string& key, double* sentMs) {
    *sentMs = testkit::nowMs();
    t_.session.send(key);
    // A key has no screen state to wait for, so the condition is always true and the quiet period
    // or the 2000 ms limit decides.
    return t_.session.collect(kKeyQuietMs, 2000, [] { return true; });
  }

  void typeCharacters(RunResult* result) {
    for (int i = 0; i < options_.keys; ++i) {
      const Snapshot before = t_.snapshot();
      // A character that differs from the one under the cursor, so that the cell changes.
      const uint32_t under = before.at(before.cursorRow, before.cursorCol).ch;
      const char32_t ch = under == '2' ? U'3' : U'2';
      double sent = 0;
      Burst b = press(t_.screen.characterBytes(ch), &sent);
      log(result, "typed " + std::string(1, static_cast<char>(ch)), b.bytes);
      const Snapshot after = t_.snapshot();
      result->charBytes.push_back(static_cast<double>(b.bytes.size()));
      result->charFloor.push_back(static_cast<double>(floorBytes(before, after)));
      // Without an answer there is no arrival time. The key still counts as 0 bytes, so charMs can
      // be shorter than charBytes.
      if (!b.bytes.empty()) result->charMs.push_back(b.lastMs - sent);
    }
    // Read back from the screen, before the moves, so that checkSaved compares the file with what
    // the field really showed. Trailing blanks are padding, not part of the value.
    typedFieldOne_ = trimRight(t_.snapshot().rowText(2).substr(54));
  }

  void moveFields(RunResult* result) {
    for (int i = 0; i < options_.moves; ++i) {
      const Snapshot before = t_.snapshot();
      double sent = 0;
      Burst b = press(t_.screen.keyBytes(NamedKey::kDown), &sent);
      log(result, "next field", b.bytes);
      const Snapshot after = t_.snapshot();
      const double floor = static_cast<double>(floorBytes(before, after));
      result->moveBytes.push_back(static_cast<double>(b.bytes.size()));
      result->moveFloor.push_back(floor);
      // A floor of 0 means nothing had to be sent, and dividing by it would give no usable ratio.
      // 24 bytes over a floor of 20 give 1.2.
      if (floor > 0) result->moveRatio.push_back(static_cast<double>(b.bytes.size()) / floor);
      if (!b.bytes.empty()) result->moveMs.push_back(b.lastMs - sent);
    }
  }

  void idle(RunResult* result) {
    const testkit::ProcessUse start = t_.session.use();
    Burst b = t_.session.drainFor(options_.idleSeconds * 1000);
    const testkit::ProcessUse end = t_.session.use();
    // use() reports totals for the process so far, so only the difference between the two readings
    // belongs to the wait.
    result->idleCpuMs = end.cpuMs - start.cpuMs;
    result->idleSwitches = static_cast<double>(end.switches - start.switches);
    result->idleBytes = static_cast<double>(b.bytes.size());
  }

  void escape(RunResult* result) {
    const std::string esc = t_.escBytes();
    // The key bytes are worked out first, so that the clock starts just before the send.
    const double sent = testkit::nowMs();
    t_.session.send(esc);
    auto exit = t_.session.waitExit(10000);
    if (!exit) {
      result->note = "still running 10 s after Esc";
      return;
    }
    result->escMs = exit->atMs - sent;
    // Linux gives ru_maxrss in kilobytes, so 4096 becomes 4 MB.
    result->rssMb = static_cast<double>(exit->usage.ru_maxrss) / 1024.0;
  }

  void checkSaved(RunResult* result) {
    // Fields 1 to 10 were left with Down and stored; field 1 holds what was typed.
    const std::string expected = configWith(typedFieldOne_);
    const std::string saved = testkit::readFile(t_.scratch / "config");
    // The comparison is byte for byte, so a change in a field nobody touched or in a line ending
    // also fails it.
    result->saved = saved == expected;
    if (!result->saved) result->note = "config not saved as expected: " + escaped(saved);
  }

  const Subject& subject_;
  const Options& options_;
  bool transcript_;
  Terminal t_;
  std::string typedFieldOne_;
};

}  // namespace

RunResult runOnce(const Subject& subject, const Options& options, bool transcript) {
  // Each call builds a fresh Terminal with its own scratch directory, so a config saved by one run
  // does not reach the next.
  return Run(subject, options, transcript).go();
}

CallgrindResult callgrind(const Subject& subject, const std::string& valgrind,
                          const std::string& dump) {
  CallgrindResult result;
  Terminal t(subject.keyboardProtocol);
  // The log goes to a file because valgrind's messages would otherwise land on the emulated
  // screen, and because the count is read from it below.
  std::vector<std::string> argv = {valgrind, "--tool=callgrind",
                                   "--callgrind-out-file=" + (t.scratch / "callgrind.out"),
                                   "--log-file=" + (t.scratch / "callgrind.log")};
  argv.insert(argv.end(), subject.argv.begin(), subject.argv.end());
  if (!t.start(argv, subject.env, &result.note)) return result;
  // The limits are much longer than in a normal run because callgrind slows the program down many
  // times over.
  Burst b = t.session.collect(1000, 120000, [&] {
    return t.screen.cursorVisible() && screenShows(t.snapshot(), kFields[0].value);
  });
  if (!b.ready) {
    result.note = "no first screen under callgrind";
    return result;
  }
  t.session.send(t.escBytes());
  // The count must be read after the exit, since callgrind writes its totals when the program
  // ends.
  if (!t.session.waitExit(60000)) {
    result.note = "did not end under callgrind";
    return result;
  }
  const std::string logText = testkit::readFile(t.scratch / "callgrind.log");
  std::smatch m;
  // The matches point into logText, which must therefore stay alive until the number is read.
  // "Collected : 123456" gives 123456.
  if (!std::regex_search(logText, m, std::regex("Collected : ([0-9]+)"))) {
    result.note = "no instruction count in callgrind's log";
    return result;
  }
  result.instructions = std::stod(m[1].str());
  result.ok = true;
  if (!dump.empty()) {
    std::error_code ec;  // for callgrind_annotate; losing it loses no figure
    std::filesystem::copy_file(t.scratch / "callgrind.out",
                               dump + "/" + subject.tag + "-callgrind.out",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  return result;
}

// The two zeros let dialog choose the box size; the "11" after them is the number of visible form
// rows and has to agree with the loop below.
std::vector<std::string> dialogArgv(const std::string& dialog) {
  std::vector<std::string> argv = {dialog,
                                   "--backtitle",
                                   "VORN Network Access",
                                   "--title",
                                   "VORN Tessaline Set Up Procedure",
                                   "--form",
                                   "Set-Up Parameters",
                                   "0",
                                   "0",
                                   "11"};
  for (int i = 0; i < 11; ++i) {
    const std::string row = std::to_string(i + 1);
    const std::string width = std::to_string(kFields[i].width);
    // Eight arguments per field: label, its row and column, value, its row and column, then the
    // shown and the accepted length. The first field gives its label, 1, 1, 18005550142, 1, 37,
    // 25, 25.
    argv.insert(argv.end(), {std::string(testkit::kFieldLabels[static_cast<size_t>(i)]), row, "1",
                             kFields[i].value, row, "37", width, width});
  }
  return argv;
}

std::string screenText(const Snapshot& s) {
  std::string out;
  for (int r = 0; r < s.rows; ++r) out += s.rowText(r) + "\n";
  // Snapshot positions count from 0 and are printed from 1, so cursorRow 2 reads as row 3.
  out += "cursor row " + std::to_string(s.cursorRow + 1) + ", column " +
         std::to_string(s.cursorCol + 1) + (s.cursorVisible ? ", shown" : ", hidden") + "\n";
  return out;
}

}  // namespace bench
