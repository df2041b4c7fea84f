#include "console/terminal/backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/terminal/modes.h"
#include "console/terminal/signal_hold.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_probe.h"
#include "console/terminal/undo.h"
#include "console/terminal/write_all.h"

namespace console {

namespace {

// At the end, answers to the probe still on their way are waited for until this long after it
// was sent, so that they reach the program and not the shell's prompt: a link of a second's
// round trip, with half a second to spare for its jitter and the terminal's own time (answers
// that take exactly the round trip arrive just after it). A terminal that answers nothing costs
// this only when the run is shorter.
constexpr long long kLastAnswerMs = 1500;
// What the wait at the end reads at a time, and drops.
constexpr std::size_t kDropBytes = 4096;

long long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool mentionsUtf8(const char* name) {
  if (name == nullptr) return false;
  std::string s;
  for (const char* p = name; *p; ++p) {
    if (*p != '-' && *p != '_') s += static_cast<char>(*p | 0x20);
  }
  return s.find("utf8") != std::string::npos;
}

// Whether the user's locale encodes characters in UTF-8: the locale's name says so (as in
// "C.UTF-8" or "en_US.utf8"). Read from the name, the program's own locale stays untouched and no
// locale files are loaded.
bool localeIsUtf8() {
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return mentionsUtf8(value);
  }
  return false;
}

// NO_COLOR (https://no-color.org): any value but the empty one asks for no colours.
bool coloursRefused() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

// A window size from the environment (LINES, COLUMNS); 0 when it gives none.
int sizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  long n = std::strtol(value, &end, 10);
  return (*end == '\0' && n > 0 && n <= 10000) ? static_cast<int>(n) : 0;
}

}  // namespace

void renderIn(const TerminalWindow& window, TerminalRenderer& renderer, const Screen& screen,
              std::string& out) {
  if (window.showsForm()) {
    renderer.render(screen, window.layout(), out);
  } else {
    renderer.renderNotice(window.notice(), window.layout(), out);
  }
}

TerminalBackend::~TerminalBackend() {
  std::string ignored;
  if (started_) stop(ignored);
}

bool TerminalBackend::open(std::string& whyNot) {
  if (!isatty(kIn) || !isatty(kOut)) {
    whyNot = "standard input and output must be a terminal";
    return false;
  }
  TerminalCaps caps;
  if (!loadTerminalCaps(std::getenv("TERM"), caps, whyNot)) {
    cannotPlaceCursor_ = !caps.placesCursor;
    return false;
  }
  if (coloursRefused()) caps.colors = 0;
  bool utf8 = localeIsUtf8();
  decoder_ = std::make_unique<KeyDecoder>(caps.keys, utf8, caps.pasteMarkers);
  renderer_ = std::make_unique<TerminalRenderer>(std::move(caps), utf8);
  return true;
}

bool TerminalBackend::start(std::string& whyNot) {
  if (started_) return true;
  if (!renderer_) {
    whyNot = "the terminal was not opened";
    return false;
  }
  termios saved{};
  if (!readModes(kIn, saved, whyNot)) return false;
  // Each step turned on is undone by stop, by a signal that ends the process and by a crash,
  // the last first; a stop by SIGTSTP undoes them too and takeEvents turns them on again.
  const TerminalCaps& caps = renderer_->caps();
  if (!startTerminalSignals(whyNot) || !addLineModesStep(kIn, rawModes(saved), saved, whyNot) ||
      // Keypad and paste.
      !addBytesStep(kOut, caps.keyboardModesOn(), caps.keyboardModesOff(), whyNot) ||
      // The renderer's attributes, cursor and character set come on with its frames.
      !addBytesStep(kOut, {}, renderer_->restoreSequence(), whyNot)) {
    undoTerminalSteps(UndoWay::kStop);  // what came on goes off again
    return false;
  }
  renderer_->invalidate();  // the first paint clears and hides the cursor
  updateSize();
  probe_ = caps.mayProbe ? Probe::kDue : Probe::kNever;
  started_ = true;
  return true;
}

bool TerminalBackend::stop(std::string& whyNot) {
  if (!started_) return true;
  // A probe still in the frame goes out first, so that its answers can be waited for.
  if (probe_ == Probe::kAsked && probeSentMs_ < 0) flush();
  awaitLastAnswers();
  started_ = false;
  // A blank end screen becomes the terminal's own blank screen, not one in the PC's black.
  frame_ += endClear_;
  // The terminal as it was, keeping what it shows; no bytes once it is gone.
  giveTerminalBack(kOut, frame_, hungUp_);
  frame_.clear();
  if (failure_.empty()) return true;
  whyNot = failure_;
  return false;
}

// Keys are read only once every key decoded before has been taken, one bounded read at a time:
// the queue never holds more than one read's keys, a flood waits in the kernel's buffer (which
// holds the sender back) instead of in memory, nothing that arrived is dropped, and the screen is
// shown before every read that may wait.
KeyString TerminalBackend::nextKey(const Screen& screen) {
  endClear_.clear();  // the run goes on: its last screen is yet to come
  if (!started_) return {};
  if (KeyString k = takeKey(screen); !k.empty()) return k;
  window_.awaitKeys();
  for (;;) {
    if (hungUp_ || !failure_.empty()) return {};
    draw(screen);
    flush();
    int timeout = -1;
    long long deadline = decoder_->deadline();
    if (deadline >= 0) {
      long long left = deadline - nowMs();
      timeout = left <= 0 ? 0 : static_cast<int>(left);
    }
    pollfd fds[2] = {{kIn, POLLIN, 0}, {terminalSignalFd(), POLLIN, 0}};
    int n = poll(fds, 2, timeout);
    if (n < 0 && errno != EINTR) {
      failure_ = std::string("cannot wait for the keyboard: ") + std::strerror(errno);
      return {};
    }
    // A resize first, so that keys typed after it count against the new size; the next paint
    // shows the screen at that size.
    if (n > 0 && fds[1].revents != 0) takeEvents();
    if (n > 0 && fds[0].revents != 0) readOnce();
    if (KeyString k = takeKey(screen); !k.empty()) return k;
  }
}

KeyString TerminalBackend::takeKey(const Screen& screen) {
  decoder_->expire(nowMs(), keys_);
  if (window_.refuseHiddenKeys(keys_)) bell(screen);
  window_.letEscThrough(keys_);
  if (keys_.empty()) return {};
  KeyString k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void TerminalBackend::present(const Screen& screen) {
  if (!started_) return;
  draw(screen);
  endClear_ = renderer_->blankEndSequence(screen);
  // Seen now: the program may wait before it ends (the form's save, for the lock).
  flush();
}

// While more keys wait decoded, the bell goes out with the next frame: a burst of refused keys
// makes the same bytes in one write, not one write a key.
void TerminalBackend::bell(const Screen& screen) {
  if (!started_) return;
  draw(screen);
  const TerminalCaps& caps = renderer_->caps();
  frame_ += caps.bel.empty() ? caps.flash : caps.bel;
  if (keys_.empty()) flush();
}

void TerminalBackend::draw(const Screen& screen) {
  takeEvents();
  renderIn(window_, *renderer_, screen, frame_);
  if (probe_ == Probe::kDue) {
    // After the first paint, so that the form never waits for the answers. A terminal may move
    // its cursor on a query it does not know: it is placed again at once.
    frame_ += kProbe;
    renderer_->forgetCursor();
    renderIn(window_, *renderer_, screen, frame_);
    decoder_->awaitAnswers();
    probe_ = Probe::kAsked;
    probeSentMs_ = -1;  // with the frame's write
  }
}

void TerminalBackend::readOnce() {
  char buf[kReadBytes];
  ssize_t n = read(kIn, buf, sizeof buf);
  if (n > 0) {
    decoder_->feed(std::string_view(buf, static_cast<std::size_t>(n)), nowMs(), keys_);
    // Answers come only with bytes: a timeout completes no answer.
    takeAnswers();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of input or an error on the terminal: it is gone, and no key will come again.
  hungUp_ = true;
}

// Whenever they come. Each mode an answer turns on is an undo step, off on every way out and on
// again after a stop by signal; only a terminal that was asked gets one. A mode the list has no
// room for stays off: the program works without it.
void TerminalBackend::takeAnswers() {
  std::string noRoom;
  for (const TerminalAnswer& a : decoder_->takeAnswers()) {
    if (probe_ == Probe::kNever) continue;
    switch (a.kind) {
      case TerminalAnswer::Kind::kKeyboardFlags:
        // A lone Esc now arrives as a sequence of its own and acts at once.
        if (!protocolOn_) {
          protocolOn_ = addBytesStep(kOut, kKeyboardProtocolOn, kKeyboardProtocolOff, noRoom);
        }
        break;
      case TerminalAnswer::Kind::kVersion:
        // xterm then sends Alt with a letter as ESC and the letter, the Alt key the PC names.
        if (!metaOn_ && isXtermItself(a.text)) {
          metaOn_ = addBytesStep(kOut, kMetaSendsEscapeOn, kMetaSendsEscapeOff, noRoom);
        }
        break;
      case TerminalAnswer::Kind::kDeviceAttributes:
        probe_ = Probe::kAnswered;
        break;
    }
  }
}

// Until the device attributes, the last answer, are in. What is read meanwhile is the program's
// no longer, keys and other answers alike: it is read into a fixed buffer and dropped, so that a
// flood at the end costs no memory.
void TerminalBackend::awaitLastAnswers() {
  keys_.clear();
  if (probe_ != Probe::kAsked || hungUp_) return;
  const long long until = probeSentMs_ + kLastAnswerMs;
  char buf[kDropBytes];
  while (probe_ == Probe::kAsked) {
    const long long left = until - nowMs();
    if (left <= 0) break;
    pollfd fd{kIn, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(kIn, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // the terminal is gone
      hungUp_ = true;
      break;
    }
    decoder_->feed(std::string_view(buf, static_cast<std::size_t>(n)), nowMs(), keys_);
    keys_.clear();
    for (const TerminalAnswer& a : decoder_->takeAnswers()) {
      if (a.kind == TerminalAnswer::Kind::kDeviceAttributes) probe_ = Probe::kAnswered;
    }
  }
}

// After a resize or a resume the terminal shows what the renderer no longer knows: the next
// paint clears it and shows the screen in full.
void TerminalBackend::takeEvents() {
  TerminalEvents e = takeTerminalEvents();
  if (!e.resized && !e.resumed) return;
  if (e.resumed) redoTerminalSteps();
  updateSize();
  renderer_->invalidate();
}

// The kernel's window size; a line that reports none (0x0, as a serial line) takes LINES and
// COLUMNS, then the terminal type's own size, then 80x24.
void TerminalBackend::updateSize() {
  winsize ws{};
  if (ioctl(kOut, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  auto pick = [](int kernel, const char* name, int entry, int fallback) {
    if (kernel > 0) return kernel;
    if (int n = sizeFromEnvironment(name); n > 0) return n;
    return entry > 0 ? entry : fallback;
  };
  const TerminalCaps& caps = renderer_->caps();
  window_.setSize(pick(ws.ws_row, "LINES", caps.entryLines, Screen::kRows - 1),
                  pick(ws.ws_col, "COLUMNS", caps.entryCols, Screen::kCols));
}

// A terminal that takes no more output is found gone by the next read.
void TerminalBackend::flush() {
  if (!frame_.empty() && !hungUp_) {
    TerminalSignalHold hold;  // a signal's restore must not land inside a sequence
    writeAll(kOut, frame_, true);
  }
  if (probe_ == Probe::kAsked && probeSentMs_ < 0) probeSentMs_ = nowMs();
  frame_.clear();
}

}  // namespace console
