// The key decoder on arbitrary byte streams split at arbitrary points: it never crashes, every
// key it gives is one character, NUL and a scan code, or a bounded paste of characters to type,
// nothing stays pending once the clock has run past the timeouts, and a stream split into reads
// that follow each other within the timeout decodes exactly as the whole stream read at once.
//
// The terminal's answers to a probe come out the same either way too.
//
// Input: the first byte picks the locale, the terminal's key table and whether a probe is
// awaited. Then reads, each a control
// byte and up to 15 bytes: the control byte's low four bits are the read's length, bit 4 lets the
// clock be checked before the read, and the top three bits pick how long after the previous read
// it arrives.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"

using console::KeyDecoder;
using console::KeySequence;
using console::KeyString;
namespace key = console::key;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void checkKeys(const std::deque<KeyString>& keys) {
  for (const KeyString& k : keys) {
    if (key::isPaste(k)) {
      std::string_view codes = key::pastedCodes(k);
      check(!codes.empty() && codes.size() <= KeyDecoder::kMaxPasteCodes);
      for (unsigned char c : codes) check(c == 0 || (c >= 32 && c != 127));
    } else {
      check(key::isCharacter(k) || key::isExtended(k));
    }
  }
}

// Entries that overlap the common forms and each other, to exercise waiting for the longer one.
std::vector<KeySequence> oddTerminal() {
  return {
      {"\x1b"
       "A",
       key::extended(key::scan::kUp)},
      {"\x1b[M", key::extended(key::scan::kF1)},
      {"\x1b[224z", key::extended(key::scan::kHome)},
      {"\x1b[2", key::extended(key::scan::kIns)},
      {"\x1bOP", key::extended(key::scan::kF1)},
      {"\x1b\x1b", key::character(key::kEsc)},
  };
}

constexpr long long kGaps[8] = {0, 1, 10, 49, 50, 300, 1000, 100000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const bool odd = (data[0] & 2) != 0;
  const bool probed = (data[0] & 4) != 0;
  KeyDecoder split(odd ? oddTerminal() : std::vector<KeySequence>{}, utf8);
  if (probed) split.awaitAnswers();

  std::deque<KeyString> keys;
  std::string all;
  bool timedOutBetween = false;
  long long now = 0;
  long long lastByte = 0;
  std::size_t i = 1;
  while (i < size) {
    const std::uint8_t control = data[i++];
    const std::size_t length = std::min<std::size_t>(control & 0x0f, size - i);
    const long long gap = kGaps[control >> 5];
    now += gap;
    if (length > 0 && !all.empty() && now - lastByte >= KeyDecoder::kEscTimeoutMs) {
      timedOutBetween = true;
    }
    if (control & 0x10) split.expire(now, keys);
    std::string_view bytes(reinterpret_cast<const char*>(data + i), length);
    split.feed(bytes, now, keys);
    i += length;
    if (length > 0) {
      lastByte = now;
      all.append(bytes);
    }
    const long long deadline = split.deadline();
    check(deadline == -1 || deadline == lastByte + KeyDecoder::kEscTimeoutMs ||
          deadline == lastByte + KeyDecoder::kPasteTimeoutMs);
  }
  split.expire(now + 1000000, keys);
  check(split.deadline() == -1);
  checkKeys(keys);

  if (!timedOutBetween) {
    KeyDecoder whole(odd ? oddTerminal() : std::vector<KeySequence>{}, utf8);
    if (probed) whole.awaitAnswers();
    std::deque<KeyString> once;
    whole.feed(all, 0, once);
    whole.expire(1000000, once);
    check(whole.deadline() == -1);
    check(once == keys);
    check(whole.takeAnswers() == split.takeAnswers());
  }
  return 0;
}
