#pragma once
// The console on the real terminal the program runs on: the screen is shown through terminfo on
// standard output, keys are read raw from standard input.

#include <deque>
#include <memory>
#include <string>

#include "console/console_backend.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/render.h"
#include "console/terminal/window.h"

namespace console {

class TerminalBackend final : public ConsoleBackend {
 public:
  TerminalBackend() = default;
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Checks that standard input and output are a terminal that can show the screen, and reads its
  // capabilities. On failure returns false with a one-line reason; nothing was written or changed.
  bool open(std::string& whyNot);
  // After a failed open: the terminal's entry cannot place the cursor (TERM=dumb, a printing
  // terminal), so the form cannot be shown on it.
  bool cannotPlaceCursor() const { return cannotPlaceCursor_; }
  // After a successful open, takes the terminal: signal handlers, raw keyboard, keypad and paste
  // modes. The first paint clears the screen and then asks the terminal what more it can do
  // (terminal_probe.h); its answers may turn on the keyboard protocol or xterm's Meta mode. On
  // failure returns false with a one-line reason; the terminal is as it was.
  bool start(std::string& whyNot);
  // Gives the terminal back as it was, keeping what is shown and where the cursor stands; a blank
  // last screen is cleared in the terminal's own colours instead. The last frame and the bytes
  // that give the terminal back go out in one write. Returns false with a one-line reason when
  // the run ended because the terminal failed (not a hang-up, which the keys' end tells).
  bool stop(std::string& whyNot);

  KeyString nextKey(const Screen& screen) override;
  // The frame goes out with the next wait for a key, bell or stop, so that the program's last
  // screen and the terminal's giving back are one write.
  void present(const Screen& screen) override;
  void bell(const Screen& screen) override;

 private:
  // The oldest key decoded so far, or empty; reads nothing from the terminal. `screen` is shown
  // with the bell for a key refused.
  KeyString takeKey(const Screen& screen);
  // One bounded read; its keys and answers taken by the decoder, a hang-up noted.
  void readOnce();
  void takeAnswers();
  void awaitLastAnswers();
  void takeEvents();
  // Appends what the window shows of `screen` to the frame.
  void draw(const Screen& screen);
  void updateSize();
  // Writes the frame and empties it.
  void flush();

  // How far the probe has come: never sent (a terminal it could harm), due with the first
  // paint, sent, and its last answer (the device attributes) in.
  enum class Probe { kNever, kDue, kAsked, kAnswered };

  static constexpr int kIn = 0;
  static constexpr int kOut = 1;
  // One read takes at most this much input, so at most this many keys wait decoded.
  static constexpr std::size_t kReadBytes = 256;
  std::unique_ptr<TerminalRenderer> renderer_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::deque<KeyString> keys_;
  TerminalWindow window_;
  bool started_ = false;
  bool cannotPlaceCursor_ = false;
  bool hungUp_ = false;
  std::string failure_;  // why the keys stopped, when the terminal failed
  Probe probe_ = Probe::kNever;
  long long probeSentMs_ = -1;  // when the probe was written; -1 while it waits in the frame
  bool protocolOn_ = false;
  bool metaOn_ = false;
  std::string frame_;     // drawn and not yet written
  std::string endClear_;  // for a blank last screen presented, the clear in the terminal's colours
};

// Appends to `out` what `window` shows of `screen`: the form, or the notice. The backend's
// frames are made by it, and the tests' and the fuzzer's alike.
void renderIn(const TerminalWindow& window, TerminalRenderer& renderer, const Screen& screen,
              std::string& out);

}  // namespace console
