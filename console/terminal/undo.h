#pragma once
// What the program turned on in the terminal, each step with its way off, as one list. The normal
// stop, a signal that ends or stops the process and a crash all give the terminal back by walking
// it backwards; after a stop by signal the same steps are turned on again. A step's bytes and modes
// are copied into the list when it is added, so undoing allocates nothing and is
// async-signal-safe.

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace console {

// The bytes a step writes each way are cut at this length.
inline constexpr std::size_t kMaxStepBytes = 128;

// Each turns its mode on now and adds the way off to the list.
// Line modes of terminal `fd`: `on` now, `off` to give back.
void addLineModesStep(int fd, const termios& on, const termios& off);
// Bytes written to `fd`: `on` now (may be empty: the mode comes on with later output), `off` to
// turn it off again.
void addBytesStep(int fd, std::string_view on, std::string_view off);
// Something turned on already that only the end of the program turns off (the signal handlers):
// a stop by signal keeps it. `off` must be async-signal-safe.
void addKeptStep(void (*off)());

enum class UndoWay {
  // The program gives the terminal back: every step, the line modes once the output has gone
  // out. The list is empty afterwards.
  kStop,
  // A signal ends the process: every step at once, from its handler.
  kSignal,
  // A signal stops the process: every step but the kept ones. The list stays, for
  // redoTerminalSteps once the process continues.
  kSuspend,
};
// Undoes the steps, the last added first. `terminalGone`: the terminal takes no more output, so
// bytes are not written.
void undoTerminalSteps(UndoWay way, bool terminalGone = false);
// Turns every step but the kept ones on again, in the order they were added.
void redoTerminalSteps();

}  // namespace console
