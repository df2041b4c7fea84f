#include "console/terminal/undo.h"

#include <signal.h>

#include <algorithm>
#include <iterator>

#include "console/terminal/modes.h"
#include "console/terminal/signals.h"

namespace console {

namespace {

struct Bytes {
  char data[kMaxStepBytes] = {};
  std::size_t size = 0;

  void set(std::string_view s) {
    size = std::min(s.size(), sizeof data);
    s.copy(data, size);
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
Step steps[8];
// Steps [0, count) are on. A handler reads it, so it changes only once a step is complete.
volatile sig_atomic_t count = 0;

void writeBytes(const Step& s, bool inHandler) {
  if (inHandler) {
    writeAll(s.fd, s.bytesOff.view(), false);
    return;
  }
  TerminalSignalHold hold;  // a signal's undo must not land inside a sequence
  writeAll(s.fd, s.bytesOff.view(), true);
}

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
      if (!terminalGone) writeBytes(s, inHandler);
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
void add(const Step& s) {
  {
    TerminalSignalHold hold;  // a handler sees the step whole or not at all
    if (count >= static_cast<sig_atomic_t>(std::size(steps))) return;
    steps[count] = s;
    count = count + 1;
  }
  redo(s);
}

}  // namespace

void addLineModesStep(int fd, const termios& on, const termios& off) {
  Step s;
  s.kind = Step::Kind::kLineModes;
  s.fd = fd;
  s.modesOn = on;
  s.modesOff = off;
  add(s);
}

void addBytesStep(int fd, std::string_view on, std::string_view off) {
  Step s;
  s.kind = Step::Kind::kBytes;
  s.fd = fd;
  s.bytesOn.set(on);
  s.bytesOff.set(off);
  add(s);
}

void addKeptStep(void (*off)()) {
  Step s;
  s.kind = Step::Kind::kKept;
  s.off = off;
  add(s);
}

void undoTerminalSteps(UndoWay way, bool terminalGone) {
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

void redoTerminalSteps() {
  for (sig_atomic_t i = 0; i < count; ++i) redo(steps[i]);
}

}  // namespace console
