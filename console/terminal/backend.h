#pragma once
// The console on the real terminal the program runs on: the screen is shown through terminfo on
// standard output, keys are read raw from standard input.

#include <deque>
#include <memory>
#include <string>

#include "console/console_backend.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/render.h"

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
  // After a successful open, takes the terminal: signal handlers, raw keyboard, keypad and paste
  // modes. The first present clears the screen and then asks the terminal what more it can do
  // (terminal_probe.h); its answers may turn on the keyboard protocol or xterm's Meta mode. On
  // failure returns false with a one-line reason; nothing was changed.
  bool start(std::string& whyNot);
  // Gives the terminal back as it was, keeping what is shown and where the cursor stands; a blank
  // last screen is cleared in the terminal's own colours instead.
  void stop();

  KeyString nextKey(const Screen& screen) override;
  void present(const Screen& screen) override;
  void bell(const Screen& screen) override;

 private:
  // The oldest key decoded so far, or empty; reads nothing from the terminal.
  KeyString takeKey();
  bool readOnce();
  void takeAnswers();
  void awaitLastAnswers();
  void takeEvents();
  void refuseKeysWhileHidden();
  void ring();
  void updateSize();
  void send(const std::string& bytes);

  // How far the probe has come: never sent (a terminal it could harm), due with the first
  // present, sent, and its last answer (the device attributes) in.
  enum class Probe { kNever, kDue, kAsked, kAnswered };

  static constexpr int kIn = 0;
  static constexpr int kOut = 1;
  // One read takes at most this much input, so at most this many keys wait decoded.
  static constexpr std::size_t kReadBytes = 256;
  std::unique_ptr<TerminalRenderer> renderer_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::deque<KeyString> keys_;
  const Screen* screen_ = nullptr;  // the screen last shown, repainted after a signal
  bool started_ = false;
  bool hungUp_ = false;
  Probe probe_ = Probe::kNever;
  bool protocolOn_ = false;
  bool metaOn_ = false;
  int rows_ = Screen::kRows;
  int cols_ = Screen::kCols;
  std::string frame_;
};

}  // namespace console
