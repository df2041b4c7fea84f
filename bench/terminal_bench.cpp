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
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/report.h"
#include "bench/run.h"
#include "testkit/fixtures.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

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
        options.idleSeconds = std::atof(optarg);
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
  // The program again, on a terminal that speaks the keyboard protocol: Esc needs no wait there.
  Subject protocol{"ours, keyboard protocol", "ours-protocol", subjects[0].argv, {}, true};
  protocol.keyboardProtocol = true;
  subjects.push_back(protocol);
  if (!options.dump.empty()) fs::create_directories(options.dump);

  std::vector<std::vector<RunResult>> results(subjects.size());
  for (int run = 0; run < options.runs; ++run) {
    for (size_t s = 0; s < subjects.size(); ++s) {
      const bool dump = !options.dump.empty() && run == 0;
      RunResult result = runOnce(subjects[s], options, dump);
      std::fprintf(stderr, "run %d, %s: %s\n", run + 1, subjects[s].name.c_str(),
                   result.ok ? "done" : result.note.c_str());
      if (dump) {
        testkit::writeFile(options.dump + "/" + subjects[s].tag + "-bytes.txt", result.transcript);
        testkit::writeFile(options.dump + "/" + subjects[s].tag + "-screen.txt",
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

  printReport(subjects, results, instructions, options);
  return 0;
}
