#pragma once
// What the program turned on in the terminal, each step with its way off, as one list. The normal
// stop, a signal that ends or stops the process and a crash all give the terminal back by walking
// it backwards; after a stop by signal the same steps are turned on again. A step's bytes and modes
// are copied into the list when it is added, so undoing allocates nothing and is
// async-signal-safe.

#include <termios.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// The list's room, made before the start so that no handler allocates: this many steps, each
// writing at most this many bytes each way.
inline constexpr std::size_t kMaxSteps = 8;
inline constexpr std::size_t kMaxStepBytes = 128;

// Each adds the way off to the list and turns its mode on. A step that the list has no room for
// is refused, false with a one-line reason, and nothing is turned on.
// Line modes of terminal `fd`: `on` now, `off` to give back.
bool addLineModesStep(int fd, const termios& on, const termios& off, std::string& whyNot);
// Bytes written to `fd`: `on` now (may be empty: the mode comes on with later output), `off` to
// turn it off again.
bool addBytesStep(int fd, std::string_view on, std::string_view off, std::string& whyNot);
// Something turned on already that only the end of the program turns off (the signal handlers):
// a stop by signal keeps it. `off` must be async-signal-safe.
bool addKeptStep(void (*off)(), std::string& whyNot);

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
// The program's own way out (kStop) after its last output: `lastOutput` and the bytes of the
// steps that write to `fd` go out in one write, with the signals held, before the line modes.
void giveTerminalBack(int fd, std::string_view lastOutput, bool terminalGone);
// Turns every step but the kept ones on again, in the order they were added.
void redoTerminalSteps();

}  // namespace console
