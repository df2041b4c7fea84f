#pragma once
// Turns the bytes a terminal sends into PC KeyStrings. Pure: bytes and the time they arrived go
// in, keys come out, so it is tested without a terminal or a clock.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keys.h"
#include "console/terminal/key_sequence.h"
#include "console/terminal/terminal_answer.h"

namespace console {

class KeyDecoder {
 public:
  // A lone Esc is told from the start of a sequence by this long a pause after the last byte.
  static constexpr long long kEscTimeoutMs = 50;
  // A paste whose end marker never comes ends after this much quiet. A terminal sends a paste
  // at once; a slow or busy link may pause within it, but a second of nothing means the end
  // marker was lost.
  static constexpr long long kPasteTimeoutMs = 1000;
  // The codes of one paste kept for its key; the rest is read and dropped. Far more than a field
  // holds, so a paste that is too long still arrives too long.
  static constexpr std::size_t kMaxPasteCodes = 256;

  // `utf8`: typed text arrives as UTF-8 and is turned into code page 437 codes. Text between
  // the `paste` markers arrives as one paste key (see key::pasted).
  KeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8, PasteMarkers paste = {});

  // Takes bytes that arrived at `nowMs`; appends the keys they complete to `out`.
  void feed(std::string_view bytes, long long nowMs, std::deque<KeyString>& out);
  // Completes whatever is pending if its timeout has run out by `nowMs`.
  void expire(long long nowMs, std::deque<KeyString>& out);
  // When the pending bytes time out, or -1 when nothing is pending.
  long long deadline() const;

  // The terminal has been asked (terminal_probe.h): until its device attributes come, ESC P may
  // start its version answer and waits for the bytes after it, as the start of a sequence does.
  // The other answers are read whenever they come.
  void awaitAnswers() { awaitingAnswers_ = true; }
  // The answers read so far, oldest first; they are no keys.
  std::vector<TerminalAnswer> takeAnswers() { return std::exchange(answers_, {}); }

 private:
  void decode(bool timedOut, bool pasteTimedOut, std::deque<KeyString>& out);
  std::size_t readPaste(std::string_view s, bool timedOut, std::deque<KeyString>& out);
  void endPaste(std::deque<KeyString>& out);

  std::vector<KeySequence> keys_;  // only those that start with ESC
  bool utf8_;
  PasteMarkers paste_;
  std::string pending_;
  long long lastByteMs_ = 0;
  // The rest of an over-long sequence, already reported as one key, is being swallowed.
  bool discarding_ = false;
  bool pasting_ = false;  // between the paste markers
  std::string pasted_;    // the codes of the paste so far, at most kMaxPasteCodes
  bool awaitingAnswers_ = false;
  std::vector<TerminalAnswer> answers_;
};

}  // namespace console
