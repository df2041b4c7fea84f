#pragma once
// What a terminal answers to the program's probe beyond what the emulator answers itself (its
// device attributes): the keyboard protocol's flags, as kitty, foot and others answer, and a
// name and version, as xterm answers. It follows the protocol's stack of flags as the program
// pushes and pops it, so a test knows which form the terminal's keys now take.

#include <string>
#include <string_view>
#include <utility>

namespace testkit {

struct TerminalTraits {
  bool keyboardProtocol = false;  // answers CSI ? u with its flags
  std::string version;            // answers CSI > 0 q with DCS > | version ST; empty: no answer
  // False: not even the emulator's own answers (its device attributes) go back, as on a
  // terminal that answers nothing at all.
  bool answers = true;
  // Every answer comes back this long after its query was read, as over a slow link.
  int delayMs = 0;
};

class ProbeAnswers {
 public:
  explicit ProbeAnswers(TerminalTraits traits = {}) : traits_(std::move(traits)) {}

  // Takes what the program wrote, in order; returns the terminal's answers to it, to be sent
  // before the emulator's own answers to the same bytes (the probe asks for them last).
  std::string answer(std::string_view output);

  // The protocol's flags in force: 1 once pushed, 0 when popped (or never pushed).
  int flags() const { return depth_ > 0 ? 1 : 0; }
  int pushes() const { return pushes_; }
  const TerminalTraits& traits() const { return traits_; }
  int pops() const { return pops_; }

 private:
  TerminalTraits traits_;
  std::string tail_;  // the end of the output so far, where a query may have been cut
  int depth_ = 0;
  int pushes_ = 0;
  int pops_ = 0;
};

// The bytes a terminal in the keyboard protocol (flag 1) sends for Esc.
inline constexpr std::string_view kProtocolEsc = "\x1b[27u";

}  // namespace testkit
