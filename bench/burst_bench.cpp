// A burst of refused keys: 1 MiB of line feeds (Ctrl-J, which a field refuses with the bell)
// written at once to the program on its form, in an 80x25 pseudo-terminal read by libvterm. The
// figure is the keys answered per second, from the first byte written to the last bell read, and
// the output's bytes per key (one bell each, as before a frame of its own).
//
// usage: burst_bench [--runs N] [--bytes N] [--setup PATH]

#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/answering_terminal.h"
#include "testkit/fixtures.h"
#include "testkit/pty_session.h"
#include "testkit/scratch_dir.h"
#include "testkit/vterm_screen.h"

namespace {

struct Result {
  bool ok = false;
  std::string note;
  double keysPerSecond = 0;
  double bytesPerKey = 0;
};

Result runOnce(const std::string& setup, std::size_t keys) {
  Result r;
  testkit::ScratchDir scratch;
  testkit::VtermScreen screen(25, 80);
  testkit::PtySession session;
  testkit::ProbeAnswers answers;
  std::size_t bells = 0;
  double lastBellMs = 0;
  auto inner = testkit::answeringSink(session, screen, answers);
  auto sink = [&](std::string_view b) {
    const auto n = static_cast<std::size_t>(std::count(b.begin(), b.end(), '\a'));
    if (n > 0) {
      bells += n;
      lastBellMs = testkit::nowMs();
    }
    inner(b);
  };
  testkit::PtyOptions o{{setup},
                        {"PATH=/usr/bin:/bin", "HOME=" + scratch.path(), "TERM=xterm-256color",
                         "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                        scratch.path(),
                        25,
                        80};
  if (!session.start(o, sink, &r.note)) return r;
  testkit::Burst first = session.collect(200, 10000, [&] { return screen.cursorVisible(); });
  if (!first.ready) {
    r.note = "no form";
    return r;
  }
  const std::size_t outputBefore = session.output().size();
  const std::string burst(keys, '\n');
  const double started = testkit::nowMs();
  for (std::size_t sent = 0; sent < burst.size();) {
    sent += session.sendSome(std::string_view(burst).substr(sent));
    session.pump(0);
  }
  const double deadline = testkit::nowMs() + 300000;
  while (bells < keys && testkit::nowMs() < deadline) session.pump(100);
  if (bells != keys) {
    r.note = std::to_string(bells) + " bells for " + std::to_string(keys) + " keys";
    return r;
  }
  r.keysPerSecond = static_cast<double>(keys) / ((lastBellMs - started) / 1000.0);
  r.bytesPerKey =
      static_cast<double>(session.output().size() - outputBefore) / static_cast<double>(keys);
  session.send("\x1b");
  if (!session.waitExit(10000)) {
    r.note = "did not end";
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::size_t bytes = 1 << 20;
  std::string setup = SETUP_BINARY;
  const option longOptions[] = {{"runs", required_argument, nullptr, 'r'},
                                {"bytes", required_argument, nullptr, 'b'},
                                {"setup", required_argument, nullptr, 's'},
                                {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'r':
        runs = std::max(1, std::atoi(optarg));
        break;
      case 'b':
        bytes = static_cast<std::size_t>(std::max(1L, std::atol(optarg)));
        break;
      case 's':
        setup = std::filesystem::absolute(optarg).string();
        break;
      default:
        std::fputs("usage: burst_bench [--runs N] [--bytes N] [--setup PATH]\n", stderr);
        return 2;
    }
  }
  std::vector<double> rates;
  double bytesPerKey = 0;
  for (int i = 0; i < runs; ++i) {
    Result r = runOnce(setup, bytes);
    if (!r.ok) {
      std::fprintf(stderr, "run %d: %s\n", i + 1, r.note.c_str());
      return 1;
    }
    std::fprintf(stderr, "run %d: %.0f keys/s\n", i + 1, r.keysPerSecond);
    rates.push_back(r.keysPerSecond);
    bytesPerKey = r.bytesPerKey;
  }
  std::sort(rates.begin(), rates.end());
  std::printf(
      "%zu refused keys in one burst: median %.0f keys/s over %d runs, %.2f output bytes "
      "per key\n",
      bytes, rates[rates.size() / 2], runs, bytesPerKey);
  return 0;
}
