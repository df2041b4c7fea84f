#include "console/terminal/undo.h"

#include <signal.h>

#include <iterator>
#include <optional>

#include "console/terminal/modes.h"
#include "console/terminal/signal_hold.h"
#include "console/terminal/write_all.h"

namespace console {

namespace {

struct Bytes {
  char data[kMaxStepBytes] = {};
  std::size_t size = 0;

  // False when `s` is longer than the room.
  bool set(std::string_view s) {
    if (s.size() > sizeof data) return false;
    size = s.size();
    s.copy(data, size);
    return true;
  }
  std::string_view view() const { return {data, size}; }
};

struct Step {
  enum class Kind { kLineModes, kBytes, kKept };
  Kind kind = Kind::kBytes;
  int fd = -1;
  termios modesOn{}, modesOff{};
  Bytes bytesOn, bytesOff;
  void (*off)() = nullptr;
};

// Room for every mode the terminal backend turns on.
Step steps[kMaxSteps];
// Steps [0, count) are on. A handler reads it, so it changes only once a step is complete.
volatile sig_atomic_t count = 0;

void undo(const Step& s, UndoWay way, bool terminalGone) {
  const bool inHandler = way != UndoWay::kStop;
  switch (s.kind) {
    case Step::Kind::kLineModes:
      if (inHandler) {
        tcsetattr(s.fd, TCSANOW, &s.modesOff);
      } else {
        applyModes(s.fd, s.modesOff);
      }
      break;
    case Step::Kind::kBytes:
      // Only from a handler: the stop writes the bytes of all steps at once.
      if (!terminalGone) writeAll(s.fd, s.bytesOff.view(), false);
      break;
    case Step::Kind::kKept:
      if (way != UndoWay::kSuspend) s.off();
      break;
  }
}

void redo(const Step& s) {
  switch (s.kind) {
    case Step::Kind::kLineModes:
      applyModes(s.fd, s.modesOn);
      break;
    case Step::Kind::kBytes:
      if (s.bytesOn.size != 0) {
        TerminalSignalHold hold;
        writeAll(s.fd, s.bytesOn.view(), true);
      }
      break;
    case Step::Kind::kKept:
      break;
  }
}

// Adds `s`, then turns it on, so that no mode is on that a handler would not undo.
bool add(const Step& s, std::string& whyNot) {
  {
    TerminalSignalHold hold;  // a handler sees the step whole or not at all
    if (count >= static_cast<sig_atomic_t>(std::size(steps))) {
      whyNot = "more terminal modes than can be given back (" + std::to_string(kMaxSteps) + ")";
      return false;
    }
    steps[count] = s;
    count = count + 1;
  }
  redo(s);
  return true;
}

}  // namespace

bool addLineModesStep(int fd, const termios& on, const termios& off, std::string& whyNot) {
  Step s;
  s.kind = Step::Kind::kLineModes;
  s.fd = fd;
  s.modesOn = on;
  s.modesOff = off;
  return add(s, whyNot);
}

bool addBytesStep(int fd, std::string_view on, std::string_view off, std::string& whyNot) {
  Step s;
  s.kind = Step::Kind::kBytes;
  s.fd = fd;
  if (!s.bytesOn.set(on) || !s.bytesOff.set(off)) {
    whyNot = "the terminal's mode strings are too long to give back (over " +
             std::to_string(kMaxStepBytes) + " bytes)";
    return false;
  }
  return add(s, whyNot);
}

bool addKeptStep(void (*off)(), std::string& whyNot) {
  Step s;
  s.kind = Step::Kind::kKept;
  s.off = off;
  return add(s, whyNot);
}

void undoTerminalSteps(UndoWay way, bool terminalGone) {
  if (way == UndoWay::kStop) {
    giveTerminalBack(-1, {}, terminalGone);
    return;
  }
  if (way == UndoWay::kSuspend) {
    for (sig_atomic_t i = count; i > 0; --i) undo(steps[i - 1], way, terminalGone);
    return;
  }
  // Each step leaves the list before it is undone, so that a signal meanwhile does not undo it
  // again.
  while (count > 0) {
    count = count - 1;
    undo(steps[count], way, terminalGone);
  }
}

void giveTerminalBack(int fd, std::string_view lastOutput, bool terminalGone) {
  std::string out(lastOutput);
  int outFd = fd;
  // Held from the first step that leaves the list until its bytes are out: a signal meanwhile
  // would undo only the steps still in the list.
  std::optional<TerminalSignalHold> hold;
  auto flush = [&] {
    if (!terminalGone && outFd >= 0 && !out.empty()) {
      if (!hold) hold.emplace();
      writeAll(outFd, out, true);
    }
    out.clear();
    hold.reset();
  };
  while (count > 0) {
    const Step& s = steps[count - 1];
    if (s.kind == Step::Kind::kBytes) {
      if (s.fd != outFd) flush();
      if (!hold) hold.emplace();
      outFd = s.fd;
      out += s.bytesOff.view();
      count = count - 1;
      continue;
    }
    flush();
    count = count - 1;
    undo(s, UndoWay::kStop, terminalGone);
  }
  flush();
}

void redoTerminalSteps() {
  for (sig_atomic_t i = 0; i < count; ++i) redo(steps[i]);
}

}  // namespace console
