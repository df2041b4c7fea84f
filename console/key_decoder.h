#pragma once
// Turns the bytes a terminal sends into PC KeyStrings. Pure: bytes and the time they arrived go
// in, keys come out, so it is tested without a terminal or a clock.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_string.h"

// One byte sequence a terminal sends for a key, e.g. from terminfo's kcub1.
struct KeySequence {
  std::string bytes;
  KeyString key;
};

// The sequences terminfo names for this $TERM. `lookup` returns a capability's string, or null
// (or (char*)-1) when the terminal has none.
std::vector<KeySequence> terminfoKeySequences(const char* (*lookup)(const char* capName));

class KeyDecoder {
 public:
  // A lone Esc is told from the start of a sequence by this long a pause after the last byte.
  static constexpr long long kEscTimeoutMs = 50;

  // `utf8`: typed text arrives as UTF-8 and is turned into code page 437 codes.
  KeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8);

  // Takes bytes that arrived at `nowMs`; appends the keys they complete to `out`.
  void feed(std::string_view bytes, long long nowMs, std::deque<KeyString>& out);
  // Completes whatever is pending if its timeout has run out by `nowMs`.
  void expire(long long nowMs, std::deque<KeyString>& out);
  // When the pending bytes time out, or -1 when nothing is pending.
  long long deadline() const;

 private:
  void decode(bool timedOut, std::deque<KeyString>& out);

  std::vector<KeySequence> keys_;  // only those that start with ESC
  bool utf8_;
  std::string pending_;
  long long lastByteMs_ = 0;
  // The rest of an over-long sequence, already reported as one key, is being swallowed.
  bool discarding_ = false;
};
