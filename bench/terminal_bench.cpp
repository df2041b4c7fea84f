// The program as a terminal sees it, side by side with a dialog(1) form of the same fields.
//
// Each subject runs in an 80x25 pseudo-terminal (TERM=xterm-256color, C.UTF-8) in a scratch
// directory holding a realistic "config". Its output is read by a terminal emulator (libvterm),
// every byte timed. Runs interleave the subjects (A B C A B C ...). One run:
//   1. start; the first screen is finished when the first field's value is on the screen, the
//      cursor is visible (for us: on row 3, column 55) and then nothing more has come for 200 ms;
//      its bytes and time are those up to the last byte before that quiet spell;
//   2. type characters into field 1, one at a time, each answered before the next;
//   3. move to the next field ten times with Down (each subject's own next-field key);
//   4. wait 5 s for nothing: CPU time and context switches from /proc;
//   5. Esc: time until the process has ended (pidfd), peak RSS from wait4.
// A key's bytes are everything that comes until 100 ms of quiet; its latency runs from the write
// to the last of those bytes. Then, once per subject, the same start and Esc under callgrind.

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/byte_floor.h"
#include "bench/pty_session.h"
#include "bench/stats.h"
#include "bench/terminal_model.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr double kFirstScreenQuiet = 0.2;
constexpr double kKeyQuiet = 0.1;

struct Field {
  const char* label;
  int width;
  const char* value;
};

// The form's eleven fields with plausible values, in file order; then the two hidden lines.
const Field kFields[] = {
    {"Primary Telco Number...............", 25, "18005550142"},
    {"Secondary Telco Number.............", 25, "9,16135550199"},
    {"Tertiary Telco Number..............", 25, "1-416-555-0123"},
    {"Modem Port (1 or 2)................", 1, "1"},
    {"Modem Speed (300 or 2400) baud.....", 4, "2400"},
    {"Audio Monitor (Y/N)................", 1, "Y"},
    {"Video Call Progress Monitor (Y/N)..", 1, "N"},
    {"Terminal ID........................", 15, "TSL-0042-77810"},
    {"Display Transactions (Y/N).........", 1, "Y"},
    {"Inquiry File Pathname..............", 25, "C:\\VORN\\DATA\\INQUIRY.DAT"},
    {"Response File Pathname.............", 25, "C:\\VORN\\DATA\\RESPONSE.DAT"},
};
const char* const kHiddenLines[] = {"X25PAD=ON", "TIMEOUT=30"};

std::string configBytes(const std::string& firstValue) {
  std::string out;
  bool first = true;
  for (const Field& f : kFields) {
    out += first ? firstValue : f.value;
    out += "\r\n";
    first = false;
  }
  for (const char* line : kHiddenLines) out += std::string(line) + "\r\n";
  return out;
}

struct Subject {
  std::string name;  // column heading
  std::string tag;   // file names
  std::vector<std::string> argv;
  std::vector<std::string> env;  // added to the common environment
  bool ours = false;
};

struct RunResult {
  bool ok = false;
  std::string note;
  double firstMs = 0;
  double firstBytes = 0;
  double ownFloor = 0;  // floor of the screen this subject shows
  std::vector<double> charBytes, charMs, charFloor;
  std::vector<double> moveBytes, moveMs, moveFloor, moveRatio;
  double idleCpuMs = 0;
  double idleSwitches = 0;
  double idleBytes = 0;
  double escMs = 0;
  double rssMb = 0;
  bool saved = true;  // for us: "config" written back as expected
  Snapshot firstScreen;
};

struct CallgrindResult {
  bool ok = false;
  std::string note;
  double instructions = 0;
};

std::vector<std::string> baseEnv(const std::string& home) {
  return {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home, "TERM=xterm-256color",
          "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
}

std::optional<std::string> findInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::string escaped(const std::string& bytes) {
  std::string out;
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

std::string screenText(const Snapshot& s) {
  std::string out;
  for (int r = 0; r < s.rows; ++r) out += s.rowText(r) + "\n";
  out += "cursor row " + std::to_string(s.cursorRow + 1) + ", column " +
         std::to_string(s.cursorCol + 1) + (s.cursorVisible ? ", shown" : ", hidden") + "\n";
  return out;
}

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

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "terminal-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Options {
  int runs = 5;
  int keys = 10;
  int moves = 10;
  double idle = 5.0;
  bool callgrind = true;
  bool dialog = true;
  std::string setup = SETUP_BINARY;
  std::string dialogPath;
  std::string dump;
};

// Drives one subject through one run.
class Run {
 public:
  Run(const Subject& subject, const Options& options, bool dump)
      : subject_(subject), options_(options), dump_(dump), terminal_(kRows, kCols) {}

  RunResult go() {
    RunResult result;
    Scratch scratch;
    if (scratch.path().empty()) {
      result.note = "cannot make a scratch directory";
      return result;
    }
    writeFile(scratch.path() + "/config", configBytes(kFields[0].value));
    std::vector<std::string> env = baseEnv(scratch.path());
    env.insert(env.end(), subject_.env.begin(), subject_.env.end());
    std::string error;
    if (!session_.start(
            subject_.argv, env, scratch.path(), kRows, kCols,
            [this](const std::string& bytes) { onOutput(bytes); }, &error)) {
      result.note = error;
      return result;
    }
    if (!firstScreen(&result)) return result;
    typeCharacters(&result);
    moveFields(&result);
    idle(&result);
    escape(&result);
    if (subject_.ours) checkSaved(scratch.path(), &result);
    result.ok = result.note.empty();
    return result;
  }

 private:
  void onOutput(const std::string& bytes) {
    terminal_.feed(bytes);
    const std::string replies = terminal_.takeReplies();
    if (!replies.empty()) session_.send(replies);
  }

  bool atFieldOne() const {
    if (!terminal_.cursorVisible()) return false;
    if (subject_.ours && (terminal_.cursorRow() != 2 || terminal_.cursorCol() != 54)) return false;
    return screenShows(terminal_.snapshot(), kFields[0].value);
  }

  void log(const std::string& what, const std::string& bytes) {
    if (dump_) transcript_ += "== " + what + "\n" + escaped(bytes) + "\n";
  }

  bool firstScreen(RunResult* result) {
    Burst b = session_.collect(kFirstScreenQuiet, 10.0, [this] { return atFieldOne(); });
    log("first screen", b.bytes);
    result->firstScreen = terminal_.snapshot();
    if (!b.ready) {
      ExitReport exit = session_.waitExit(0.5);
      result->note = exit.exited ? "ended (status " + std::to_string(WEXITSTATUS(exit.status)) +
                                       ") before its first screen: " + escaped(b.bytes)
                                 : "no finished first screen within 10 s";
      return false;
    }
    result->firstBytes = static_cast<double>(b.bytes.size());
    result->firstMs = (b.last - session_.started()) * 1e3;
    result->ownFloor = static_cast<double>(firstScreenFloor(result->firstScreen));
    return true;
  }

  // Sends `key` and collects the answer; returns the screens around it through the out-params.
  Burst press(const std::string& key, double* sentAt) {
    *sentAt = session_.send(key);
    return session_.collect(kKeyQuiet, 2.0, [] { return true; });
  }

  void typeCharacters(RunResult* result) {
    for (int i = 0; i < options_.keys; ++i) {
      const Snapshot before = terminal_.snapshot();
      // A character that differs from the one under the cursor, so that the cell changes.
      const uint32_t under = before.at(before.cursorRow, before.cursorCol).ch;
      const uint32_t ch = under == '2' ? '3' : '2';
      double sent = 0;
      Burst b = press(terminal_.character(ch), &sent);
      log("typed " + std::string(1, static_cast<char>(ch)), b.bytes);
      const Snapshot after = terminal_.snapshot();
      result->charBytes.push_back(static_cast<double>(b.bytes.size()));
      result->charFloor.push_back(static_cast<double>(floorBytes(before, after)));
      if (!b.bytes.empty()) result->charMs.push_back((b.last - sent) * 1e3);
    }
    typedFieldOne_ = trimRight(terminal_.snapshot().rowText(2).substr(54));
  }

  void moveFields(RunResult* result) {
    for (int i = 0; i < options_.moves; ++i) {
      const Snapshot before = terminal_.snapshot();
      double sent = 0;
      Burst b = press(terminal_.key(VTERM_KEY_DOWN), &sent);
      log("next field", b.bytes);
      const Snapshot after = terminal_.snapshot();
      const double floor = static_cast<double>(floorBytes(before, after));
      result->moveBytes.push_back(static_cast<double>(b.bytes.size()));
      result->moveFloor.push_back(floor);
      if (floor > 0) result->moveRatio.push_back(static_cast<double>(b.bytes.size()) / floor);
      if (!b.bytes.empty()) result->moveMs.push_back((b.last - sent) * 1e3);
    }
  }

  void idle(RunResult* result) {
    const ProcessUse start = session_.use();
    Burst b = session_.drainFor(options_.idle);
    const ProcessUse end = session_.use();
    result->idleCpuMs = (end.cpuSeconds - start.cpuSeconds) * 1e3;
    result->idleSwitches = static_cast<double>(end.switches - start.switches);
    result->idleBytes = static_cast<double>(b.bytes.size());
  }

  void escape(RunResult* result) {
    const std::string esc = terminal_.key(VTERM_KEY_ESCAPE);
    const double sent = session_.send(esc);
    ExitReport exit = session_.waitExit(10.0);
    if (!exit.exited) {
      result->note = "still running 10 s after Esc";
      return;
    }
    result->escMs = (exit.when - sent) * 1e3;
    result->rssMb = static_cast<double>(exit.usage.ru_maxrss) / 1024.0;
  }

  void checkSaved(const std::string& dir, RunResult* result) {
    // Fields 1 to 10 were left with Down and stored; field 1 holds what was typed.
    const std::string expected = configBytes(typedFieldOne_);
    const std::string saved = readFile(dir + "/config");
    result->saved = saved == expected;
    if (!result->saved) result->note = "config not saved as expected: " + escaped(saved);
  }

 public:
  std::string transcript_;

 private:
  const Subject& subject_;
  const Options& options_;
  bool dump_;
  TerminalModel terminal_;
  PtySession session_;
  std::string typedFieldOne_;
};

// Start, wait for the first screen, Esc, under callgrind: the instructions of paint and exit.
CallgrindResult callgrind(const Subject& subject, const std::string& valgrind,
                          const std::string& dump) {
  CallgrindResult result;
  Scratch scratch;
  writeFile(scratch.path() + "/config", configBytes(kFields[0].value));
  std::vector<std::string> argv = {valgrind, "--tool=callgrind",
                                   "--callgrind-out-file=" + scratch.path() + "/callgrind.out",
                                   "--log-file=" + scratch.path() + "/callgrind.log"};
  argv.insert(argv.end(), subject.argv.begin(), subject.argv.end());
  std::vector<std::string> env = baseEnv(scratch.path());
  env.insert(env.end(), subject.env.begin(), subject.env.end());
  TerminalModel terminal(kRows, kCols);
  PtySession session;
  std::string error;
  const bool started = session.start(
      argv, env, scratch.path(), kRows, kCols,
      [&](const std::string& bytes) {
        terminal.feed(bytes);
        const std::string replies = terminal.takeReplies();
        if (!replies.empty()) session.send(replies);
      },
      &error);
  if (!started) {
    result.note = error;
    return result;
  }
  Burst b = session.collect(1.0, 120.0, [&] {
    return terminal.cursorVisible() && screenShows(terminal.snapshot(), kFields[0].value);
  });
  if (!b.ready) {
    result.note = "no first screen under callgrind";
    return result;
  }
  session.send(terminal.key(VTERM_KEY_ESCAPE));
  ExitReport exit = session.waitExit(60.0);
  if (!exit.exited) {
    result.note = "did not end under callgrind";
    return result;
  }
  const std::string logText = readFile(scratch.path() + "/callgrind.log");
  std::smatch m;
  if (!std::regex_search(logText, m, std::regex("Collected : ([0-9]+)"))) {
    result.note = "no instruction count in callgrind's log";
    return result;
  }
  result.instructions = std::stod(m[1].str());
  result.ok = true;
  if (!dump.empty()) {
    std::error_code ec;  // for callgrind_annotate; losing it loses no figure
    fs::copy_file(scratch.path() + "/callgrind.out", dump + "/" + subject.tag + "-callgrind.out",
                  fs::copy_options::overwrite_existing, ec);
  }
  return result;
}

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
  int y = 1;
  for (const Field& f : kFields) {
    const std::string row = std::to_string(y++);
    const std::string width = std::to_string(f.width);
    argv.insert(argv.end(), {f.label, row, "1", f.value, row, "37", width, width});
  }
  return argv;
}

// Every sample of one measure, pooled over the runs.
std::vector<double> pooled(const std::vector<RunResult>& runs,
                           const std::function<std::vector<double>(const RunResult&)>& pick) {
  std::vector<double> out;
  for (const RunResult& r : runs) {
    if (!r.ok) continue;
    const auto v = pick(r);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

Summary measure(const std::vector<RunResult>& runs, double RunResult::*field) {
  return summarize(pooled(runs, [field](const RunResult& r) { return std::vector{r.*field}; }));
}

Summary measure(const std::vector<RunResult>& runs, std::vector<double> RunResult::*field) {
  return summarize(pooled(runs, [field](const RunResult& r) { return r.*field; }));
}

std::string ratio(const Summary& a, const Summary& b) {
  if (a.empty || b.empty || b.median == 0) return "-";
  return formatNumber(a.median / b.median, 2) + "x";
}

// Appends " text |" to a Markdown table line.
void addCell(std::string* line, const std::string& text) {
  line->append(" ").append(text).append(" |");
}

void usage() {
  std::fputs(
      "usage: terminal_bench [--runs N] [--keys N] [--idle SECONDS] [--setup PATH]\n"
      "                      [--dialog PATH] [--no-dialog] [--no-callgrind] [--dump DIR]\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const option longOptions[] = {
      {"runs", required_argument, nullptr, 'r'},   {"keys", required_argument, nullptr, 'k'},
      {"idle", required_argument, nullptr, 'i'},   {"setup", required_argument, nullptr, 's'},
      {"dialog", required_argument, nullptr, 'd'}, {"no-dialog", no_argument, nullptr, 'D'},
      {"no-callgrind", no_argument, nullptr, 'C'}, {"dump", required_argument, nullptr, 'o'},
      {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'r':
        options.runs = std::max(1, std::atoi(optarg));
        break;
      case 'k':
        options.keys = std::max(1, std::atoi(optarg));
        break;
      case 'i':
        options.idle = std::atof(optarg);
        break;
      case 's':
        options.setup = optarg;
        break;
      case 'd':
        options.dialogPath = optarg;
        break;
      case 'D':
        options.dialog = false;
        break;
      case 'C':
        options.callgrind = false;
        break;
      case 'o':
        options.dump = optarg;
        break;
      default:
        usage();
        return 2;
    }
  }

  std::vector<Subject> subjects;
  subjects.push_back({"ours", "ours", {fs::absolute(options.setup).string()}, {}, true});
  if (options.dialog) {
    if (options.dialogPath.empty()) options.dialogPath = findInPath("dialog").value_or("");
    if (options.dialogPath.empty()) {
      std::fputs("dialog not found (apt-get install dialog, or --no-dialog)\n", stderr);
      return 2;
    }
    subjects.push_back({"dialog", "dialog", dialogArgv(options.dialogPath), {}, false});
    subjects.push_back({"dialog, ESCDELAY=25",
                        "dialog-escdelay25",
                        dialogArgv(options.dialogPath),
                        {"ESCDELAY=25"},
                        false});
  }
  if (!options.dump.empty()) fs::create_directories(options.dump);

  std::vector<std::vector<RunResult>> results(subjects.size());
  for (int run = 0; run < options.runs; ++run) {
    for (size_t s = 0; s < subjects.size(); ++s) {
      const bool dump = !options.dump.empty() && run == 0;
      Run r(subjects[s], options, dump);
      RunResult result = r.go();
      std::fprintf(stderr, "run %d, %s: %s\n", run + 1, subjects[s].name.c_str(),
                   result.ok ? "done" : result.note.c_str());
      if (dump) {
        writeFile(options.dump + "/" + subjects[s].tag + "-bytes.txt", r.transcript_);
        writeFile(options.dump + "/" + subjects[s].tag + "-screen.txt",
                  screenText(result.firstScreen));
      }
      results[s].push_back(std::move(result));
    }
  }

  std::vector<CallgrindResult> instructions(subjects.size());
  const auto valgrind = findInPath("valgrind");
  if (options.callgrind && valgrind) {
    for (size_t s = 0; s < subjects.size(); ++s) {
      instructions[s] = callgrind(subjects[s], *valgrind, options.dump);
      if (!instructions[s].ok) {
        std::fprintf(stderr, "callgrind, %s: %s\n", subjects[s].name.c_str(),
                     instructions[s].note.c_str());
      }
    }
  } else if (options.callgrind) {
    std::fputs("valgrind not found: no instruction counts (apt-get install valgrind)\n", stderr);
  }

  // The table: one column per subject, then the floor and the ratios for us.
  struct Row {
    std::string name;
    std::function<Summary(const std::vector<RunResult>&, size_t)> get;
    int decimals;
    std::function<Summary()> floor;
  };
  const auto& ours = results[0];
  const bool haveDialog = subjects.size() > 1;
  auto fromRuns = [](double RunResult::*f) {
    return [f](const std::vector<RunResult>& r, size_t) { return measure(r, f); };
  };
  auto fromSeries = [](std::vector<double> RunResult::*f) {
    return [f](const std::vector<RunResult>& r, size_t) { return measure(r, f); };
  };
  const std::string idleSpan =
      formatNumber(options.idle, options.idle == std::floor(options.idle) ? 0 : 1) + " s";
  const std::vector<Row> rows = {
      {"First screen, bytes", fromRuns(&RunResult::firstBytes), -1,
       [&] { return measure(ours, &RunResult::ownFloor); }},
      {"Floor of the screen shown, bytes", fromRuns(&RunResult::ownFloor), -1, nullptr},
      {"First screen, ms", fromRuns(&RunResult::firstMs), 2, nullptr},
      {"Typed character, bytes", fromSeries(&RunResult::charBytes), -1,
       [] { return summarize({1.0}); }},
      {"Typed character, ms", fromSeries(&RunResult::charMs), 3, nullptr},
      {"Next field, bytes", fromSeries(&RunResult::moveBytes), -1,
       [&] { return measure(ours, &RunResult::moveFloor); }},
      {"Next field, bytes / its floor", fromSeries(&RunResult::moveRatio), 2, nullptr},
      {"Next field, ms", fromSeries(&RunResult::moveMs), 3, nullptr},
      {"Waiting " + idleSpan + ", CPU ms", fromRuns(&RunResult::idleCpuMs), 3, nullptr},
      {"Waiting " + idleSpan + ", wakeups", fromRuns(&RunResult::idleSwitches), -1, nullptr},
      {"Esc to exit, ms", fromRuns(&RunResult::escMs), 1, nullptr},
      {"Peak RSS, MB", fromRuns(&RunResult::rssMb), 2, nullptr},
      {"Instructions, paint and exit (callgrind)",
       [&](const std::vector<RunResult>&, size_t s) {
         return instructions[s].ok ? summarize({instructions[s].instructions}) : Summary{};
       },
       -1, nullptr},
  };

  std::string header = "| Measure |";
  std::string rule = "|---|";
  for (const Subject& s : subjects) {
    addCell(&header, s.name);
    rule += "---|";
  }
  addCell(&header, "floor");
  rule += "---|";
  if (haveDialog) {
    addCell(&header, "ours / dialog");
    rule += "---|";
  }
  addCell(&header, "ours / floor");
  rule += "---|";
  std::printf("%s\n%s\n", header.c_str(), rule.c_str());
  for (const Row& row : rows) {
    std::string line = "|";
    addCell(&line, row.name);
    std::vector<Summary> values;
    for (size_t s = 0; s < subjects.size(); ++s) {
      values.push_back(row.get(results[s], s));
      addCell(&line, formatSummary(values.back(), row.decimals));
    }
    const Summary floor = row.floor ? row.floor() : Summary{};
    addCell(&line, formatSummary(floor, row.decimals));
    if (haveDialog) addCell(&line, ratio(values[0], values[1]));
    addCell(&line, ratio(values[0], floor));
    std::printf("%s\n", line.c_str());
  }
  {
    // The first screen with REP, for reference only: targets are against the floor without it.
    std::vector<double> rep;
    for (const RunResult& r : ours) {
      if (r.ok) rep.push_back(static_cast<double>(firstScreenFloor(r.firstScreen, {true})));
    }
    std::printf("\nFloor of our first screen with REP (any character): %s bytes\n",
                formatSummary(summarize(rep), -1).c_str());
  }

  // The targets.
  std::printf("\nTargets:\n");
  auto verdict = [](bool known, bool met) { return !known ? "unknown" : met ? "met" : "not met"; };
  const Summary firstBytes = measure(ours, &RunResult::firstBytes);
  const Summary firstFloor = measure(ours, &RunResult::ownFloor);
  const Summary firstMs = measure(ours, &RunResult::firstMs);
  const Summary dialogMs = haveDialog ? measure(results[1], &RunResult::firstMs) : Summary{};
  const Summary charBytes = measure(ours, &RunResult::charBytes);
  const Summary moveRatio = measure(ours, &RunResult::moveRatio);
  const Summary idleCpu = measure(ours, &RunResult::idleCpuMs);
  const Summary idleWake = measure(ours, &RunResult::idleSwitches);
  const Summary escMs = measure(ours, &RunResult::escMs);
  const Summary rss = measure(ours, &RunResult::rssMb);
  const Summary dialogRss = haveDialog ? measure(results[1], &RunResult::rssMb) : Summary{};
  bool allSaved = !ours.empty();
  for (const RunResult& r : ours) allSaved = allSaved && r.ok && r.saved;
  const bool instrKnown = haveDialog && instructions[0].ok && instructions[1].ok;

  std::printf("- First screen at most 1.2x its floor in bytes (%s / %s): %s\n",
              formatNumber(firstBytes.median, -1).c_str(),
              formatNumber(firstFloor.median, -1).c_str(),
              verdict(!firstBytes.empty, firstBytes.median <= 1.2 * firstFloor.median));
  std::printf("- First screen in at most half of dialog's time (%s ms / %s ms): %s\n",
              formatNumber(firstMs.median, 2).c_str(), formatNumber(dialogMs.median, 2).c_str(),
              verdict(!firstMs.empty && !dialogMs.empty, firstMs.median <= 0.5 * dialogMs.median));
  std::printf("- Typed character at most 2 bytes, median (%s): %s\n",
              formatNumber(charBytes.median, 1).c_str(),
              verdict(!charBytes.empty, charBytes.median <= 2));
  std::printf("- Next field at most 1.3x its floor, median (%sx, worst %sx): %s\n",
              formatNumber(moveRatio.median, 2).c_str(), formatNumber(moveRatio.max, 2).c_str(),
              verdict(!moveRatio.empty, moveRatio.median <= 1.3));
  std::printf("- Waiting for a key: 0 ms CPU and no wakeups in %.0f s (worst %s ms, %s): %s\n",
              options.idle, formatNumber(idleCpu.max, 3).c_str(),
              formatNumber(idleWake.max, -1).c_str(),
              verdict(!idleCpu.empty, idleCpu.max == 0 && idleWake.max == 0));
  std::printf("- Esc to exit, file saved, at most 60 ms, median (%s ms, worst %s ms%s): %s\n",
              formatNumber(escMs.median, 1).c_str(), formatNumber(escMs.max, 1).c_str(),
              allSaved ? ", saved every run" : ", NOT saved as expected",
              verdict(!escMs.empty, escMs.median <= 60 && allSaved));
  std::printf("- Peak RSS at most 0.75x dialog's (%s MB / %s MB): %s\n",
              formatNumber(rss.median, 2).c_str(), formatNumber(dialogRss.median, 2).c_str(),
              verdict(!rss.empty && !dialogRss.empty, rss.median <= 0.75 * dialogRss.median));
  std::printf("- Instructions for paint and exit at most 0.25x dialog's (%s / %s): %s\n",
              formatNumber(instructions[0].instructions, -1).c_str(),
              haveDialog ? formatNumber(instructions[1].instructions, -1).c_str() : "-",
              verdict(instrKnown, instrKnown && instructions[0].instructions <=
                                                    0.25 * instructions[1].instructions));
  return 0;
}
