#pragma once
// One run of one subject (the program, or the peer form) on a terminal: what it wrote and how
// long it took at each step, measured from outside.

#include <string>
#include <vector>

#include "bench/snapshot.h"

namespace bench {

struct Subject {
  std::string name;  // column heading
  std::string tag;   // file names
  std::vector<std::string> argv;
  std::vector<std::string> env;  // added to the common environment
  bool ours = false;
  // The terminal answers the probe as one that speaks the keyboard protocol, and sends its keys
  // in the protocol's forms once the program has pushed it.
  bool keyboardProtocol = false;
};

struct Options {
  int runs = 5;
  int keys = 10;
  int moves = 10;
  double idleSeconds = 5.0;
  bool callgrind = true;
  bool dialog = true;
  std::string setup = SETUP_BINARY;
  std::string dialogPath;
  std::string dump;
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
  std::string transcript;  // every step's bytes, when asked for
};

struct CallgrindResult {
  bool ok = false;
  std::string note;
  double instructions = 0;
};

// Start, first screen, typed characters, field moves, a wait for nothing, Esc. With `transcript`
// every step's bytes are kept in the result.
RunResult runOnce(const Subject& subject, const Options& options, bool transcript);

// Start, wait for the first screen, Esc, under callgrind: the instructions of paint and exit.
// With `dump` the profile is copied there.
CallgrindResult callgrind(const Subject& subject, const std::string& valgrind,
                          const std::string& dump);

// The peer: dialog(1) showing a form of the same fields.
std::vector<std::string> dialogArgv(const std::string& dialog);

// The screen as text with the cursor, for the dump.
std::string screenText(const Snapshot& s);

}  // namespace bench
