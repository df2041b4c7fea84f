#include "console/terminal/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>

#include "charset/typed_code.h"
#include "charset/utf8.h"
#include "console/key_forms.h"
#include "console/terminal/sequence_key.h"

namespace console {

namespace {

constexpr unsigned char kEscByte = 0x1b;
// Parameter bytes after ESC [ or ESC O: no key sends more; anything longer is noise.
constexpr std::size_t kMaxParameters = 16;
// An answer's parameters (CSI ? ...) may be longer: a device attributes answer lists features.
constexpr std::size_t kMaxAnswerParameters = 96;
// The text of a version answer is cut here; one without its end is dropped at this length.
constexpr std::size_t kMaxVersionBytes = 128;
// The start of the version answer, DCS > |, and the string terminator that ends it.
constexpr std::string_view kVersionStart = "\x1bP>|";
constexpr std::string_view kStringTerminator = "\x1b\\";

// One key read from the front of the pending bytes.
struct Step {
  std::size_t used = 0;  // 0: what is there may still grow into a key; wait for more
  KeyString key;         // empty: the bytes are dropped
  bool discardRest = false;
  bool startsPaste = false;                             // the bytes used are a paste's start marker
  std::optional<TerminalAnswer> answer = std::nullopt;  // the terminal's answer, no key
};

Step take(std::size_t used, KeyString key) {
  return {used, std::move(key)};
}

Step answered(std::size_t used, TerminalAnswer::Kind kind, std::string text = {}) {
  Step step = take(used, {});
  step.answer = TerminalAnswer{kind, std::move(text)};
  return step;
}

// CSI ? ... u, CSI ? ... c and CSI > ... c (the secondary attributes some terminals volunteer):
// answers, not keys. Any other sequence with these markers is a key no PC has.
Step privateSequence(std::size_t used, std::string_view params, unsigned char final) {
  const char marker = params[0];
  std::string_view rest = params.substr(1);
  if (rest.find_first_not_of("0123456789;") != std::string_view::npos)
    return take(used, key::unknown());
  if (marker == '?' && final == 'u') return answered(used, TerminalAnswer::Kind::kKeyboardFlags);
  if (marker == '?' && final == 'c') {
    return answered(used, TerminalAnswer::Kind::kDeviceAttributes);
  }
  if (marker == '>' && final == 'c') return take(used, {});
  return take(used, key::unknown());
}

struct Reader {
  const std::vector<KeySequence>& keys;
  bool utf8;
  const PasteMarkers& paste;
  bool timedOut;         // no more bytes will join what is pending
  bool awaitingVersion;  // ESC P may start the terminal's version answer

  Step one(std::string_view s) const {
    if (std::optional<Step> m = marker(s)) return *m;
    auto b = static_cast<unsigned char>(s[0]);
    if (b == kEscByte) return escape(s);
    if (b == 0) return take(1, key::extended(key::scan::kCtrlAt));
    if (b == 127) return take(1, key::character(key::kBackspace));
    if (b < 0x80 || !utf8) return take(1, key::character(b));
    return text(s);
  }

  // A paste's start marker begins the paste. An end marker without a start (its paste already
  // ended by the quiet time) is no key. Nothing when `s` starts with neither.
  std::optional<Step> marker(std::string_view s) const {
    for (const std::string* m : {&paste.start, &paste.end}) {
      if (m->empty()) continue;
      if (s.starts_with(*m)) return Step{m->size(), {}, false, m == &paste.start};
      // The start of a marker waits for the rest, as a key's sequence does.
      if (!timedOut && std::string_view(*m).starts_with(s)) return Step{};
    }
    return std::nullopt;
  }

  // Typed text: a character the PC set has arrives as its code, one it lacks as a key that is no
  // character (so it is refused); the PC's glyphs for control codes are refused too, or a typed
  // arrow glyph would act as Esc.
  Step text(std::string_view s) const {
    charset::Utf8Char u = charset::decodeUtf8(s);
    if (u.status == charset::Utf8Status::kIncomplete) return timedOut ? take(s.size(), {}) : Step{};
    if (u.status == charset::Utf8Status::kInvalid) return take(u.length, {});
    const int code = charset::typedCode(u.c);
    if (code < 0) return take(u.length, key::unknown());
    return take(u.length, key::character(static_cast<unsigned char>(code)));
  }

  Step escape(std::string_view s) const {
    // The terminal's own sequences come first: they may differ from the common forms.
    std::size_t best = 0;
    const KeyString* bestKey = nullptr;
    bool longer = false;
    for (const KeySequence& k : keys) {
      if (s.starts_with(k.bytes) && k.bytes.size() > best) {
        best = k.bytes.size();
        bestKey = &k.key;
      } else if (k.bytes.size() > s.size() && std::string_view(k.bytes).starts_with(s)) {
        longer = true;
      }
    }
    if (longer && !timedOut) return {};
    if (bestKey) return take(best, *bestKey);
    if (s.size() == 1) return timedOut ? take(1, key::character(key::kEsc)) : Step{};
    switch (s[1]) {
      case '[':
        return csi(s);
      case 'O':
        return parameters(s, 'O');
      case kEscByte:
        return escEsc(s);
      case 'P':
        return awaitingVersion ? version(s) : alt(s);
      default:
        return alt(s);
    }
  }

  Step csi(std::string_view s) const {
    if (s.size() >= 3 && s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
      if (s.size() == 3) return timedOut ? take(3, key::unknown()) : Step{};
      auto c = static_cast<unsigned char>(s[3]);
      if (c >= 'A' && c <= 'E') return take(4, key::extended(key::scan::kF1 + (c - 'A')));
      return take(c >= 0x20 && c < 0x7f ? 4 : 3, key::unknown());
    }
    return parameters(s, '[');
  }

  // ESC [ or ESC O, parameter bytes, a final byte.
  Step parameters(std::string_view s, char intro) const {
    constexpr std::size_t start = 2;
    // A private marker first: the terminal's answer to a query, or a key no PC has.
    const bool marked = intro == '[' && s.size() > start && s[start] >= '<' && s[start] <= '?';
    const std::size_t most =
        s.size() > start && s[start] == '?' ? kMaxAnswerParameters : kMaxParameters;
    std::size_t i = start;
    for (; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      bool rxvtFinal = intro == '[' && c == '$' && i > start && s[i - 1] >= '0' && s[i - 1] <= '9';
      if ((c >= 0x40 && c <= 0x7e) || rxvtFinal) {
        std::string_view params = s.substr(start, i - start);
        if (marked && !rxvtFinal) return privateSequence(i + 1, params, c);
        return take(i + 1, sequenceKey(intro, params, c));
      }
      if (c < 0x30 || c > 0x3f) return broken(i, intro);  // it cannot continue the sequence
      if (i - start == most) return {i, key::unknown(), true};
    }
    return timedOut ? broken(i, intro) : Step{};
  }

  // DCS > | text ST, the terminal's name and version; anything else after ESC P is Alt-P.
  Step version(std::string_view s) const {
    if (!s.starts_with(kVersionStart)) {
      if (kVersionStart.starts_with(s) && !timedOut) return {};
      return alt(s);
    }
    // Looked for within the first kMaxVersionBytes only, so that how the bytes were split into
    // reads does not change what they are.
    std::size_t end = s.substr(0, kMaxVersionBytes).find(kStringTerminator, kVersionStart.size());
    if (end == std::string_view::npos) {
      // Cut off, or no answer: what came of it is dropped, typed as nothing.
      if (s.size() >= kMaxVersionBytes) return take(kMaxVersionBytes, {});
      return timedOut ? take(s.size(), {}) : Step{};
    }
    std::string_view text = s.substr(kVersionStart.size(), end - kVersionStart.size());
    return answered(end + kStringTerminator.size(), TerminalAnswer::Kind::kVersion,
                    std::string(text));
  }

  // A sequence cut short after `used` bytes; ESC [ or ESC O alone was Alt with that key.
  static Step broken(std::size_t used, char intro) {
    return take(used, used == 2 ? key::altWithCharacter(static_cast<unsigned char>(intro))
                                : key::unknown());
  }

  // Alt with a key that sends a sequence (ESC ESC [ A is Alt-Up); otherwise Esc twice.
  Step escEsc(std::string_view s) const {
    if (s.size() == 2) return timedOut ? take(1, key::character(key::kEsc)) : Step{};
    if (std::optional<Step> m = marker(s.substr(1))) {
      return m->used == 0 ? Step{} : take(1, key::character(key::kEsc));
    }
    if (s[2] == '[' || s[2] == 'O') {
      Step inner = escape(s.substr(1));
      if (inner.used == 0) return {};
      // An Esc typed ahead of the terminal's answer, within the Esc wait: no key sends Alt with an
      // answer, so the Esc is the key it is and the answer is read next.
      if (inner.answer || inner.key.empty()) return take(1, key::character(key::kEsc));
      if (inner.used >= 3) return {1 + inner.used, key::altForm(inner.key), inner.discardRest};
    }
    return take(1, key::character(key::kEsc));
  }

  Step alt(std::string_view s) const {
    auto c = static_cast<unsigned char>(s[1]);
    if (c < 0x80 || !utf8) return take(2, key::altWithCharacter(c));
    Step ch = text(s.substr(1));
    if (ch.used == 0) return {};
    return take(1 + ch.used, key::unknown());
  }
};

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalKeys, bool utf8, PasteMarkers paste)
    : utf8_(utf8), paste_(std::move(paste)) {
  // Single bytes keep their meaning as characters (kbs is ^H or DEL, both Backspace already; a
  // terminal whose arrow is ^H must not lose Ctrl-H), so only ESC sequences are looked up.
  for (KeySequence& k : terminalKeys) {
    if (k.bytes.size() >= 2 && static_cast<unsigned char>(k.bytes[0]) == kEscByte &&
        !k.key.empty()) {
      keys_.push_back(std::move(k));
    }
  }
}

void KeyDecoder::feed(std::string_view bytes, long long nowMs, std::deque<KeyString>& out) {
  expire(nowMs, out);
  if (bytes.empty()) return;
  pending_.append(bytes);
  lastByteMs_ = nowMs;
  decode(false, false, out);
}

void KeyDecoder::expire(long long nowMs, std::deque<KeyString>& out) {
  const long long quiet = nowMs - lastByteMs_;
  if (quiet < (pasting_ ? kPasteTimeoutMs : kEscTimeoutMs)) return;
  const bool pasteTimedOut = pasting_;
  discarding_ = false;
  decode(true, pasteTimedOut, out);
  // Everything pending has been quiet for the paste's time: a paste still open is all there is.
  if (pasteTimedOut && pasting_) endPaste(out);
}

long long KeyDecoder::deadline() const {
  if (pasting_) return lastByteMs_ + kPasteTimeoutMs;
  return pending_.empty() ? -1 : lastByteMs_ + kEscTimeoutMs;
}

void KeyDecoder::decode(bool timedOut, bool pasteTimedOut, std::deque<KeyString>& out) {
  Reader reader{keys_, utf8_, paste_, timedOut, awaitingAnswers_};
  std::string_view s = pending_;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (pasting_) {
      std::size_t used = readPaste(s.substr(pos), pasteTimedOut, out);
      if (used == 0) break;
      pos += used;
      continue;
    }
    if (discarding_) {
      auto c = static_cast<unsigned char>(s[pos]);
      if (c >= 0x30 && c <= 0x3f) {
        ++pos;
        continue;
      }
      discarding_ = false;
      if (c >= 0x40 && c <= 0x7e) ++pos;
      continue;
    }
    Step step = reader.one(s.substr(pos));
    if (step.used == 0) break;
    if (!step.key.empty()) out.push_back(std::move(step.key));
    if (step.answer) {
      // The device attributes come last: no version answer follows them.
      if (step.answer->kind == TerminalAnswer::Kind::kDeviceAttributes) {
        awaitingAnswers_ = false;
        reader.awaitingVersion = false;
      }
      answers_.push_back(std::move(*step.answer));
    }
    pos += step.used;
    discarding_ = step.discardRest;
    if (step.startsPaste) {
      pasting_ = true;
      pasted_.clear();
    }
  }
  pending_.erase(0, pos);
}

// One character of a paste, or its end marker, from the front of `s`; 0 when what is there may
// still grow into the end marker or a character. Inside a paste nothing is a key: control bytes,
// ESC among them, are dropped, and text is mapped as typed text is.
std::size_t KeyDecoder::readPaste(std::string_view s, bool timedOut, std::deque<KeyString>& out) {
  const std::string& end = paste_.end;
  if (s.starts_with(end)) {
    endPaste(out);
    return end.size();
  }
  // A part of the end marker left at the quiet time is dropped: the marker was lost with it.
  if (std::string_view(end).starts_with(s)) return timedOut ? s.size() : 0;
  auto b = static_cast<unsigned char>(s[0]);
  if (b < 32 || b == 127) return 1;
  const Reader reader{keys_, utf8_, paste_, timedOut, false};
  Step step = b < 0x80 || !utf8_ ? take(1, key::character(b)) : reader.text(s);
  if (step.used == 0) return 0;
  if (!step.key.empty() && pasted_.size() < kMaxPasteCodes) {
    // A character the PC set lacks is read as a key that is none (see Reader::text).
    pasted_ += static_cast<char>(key::isExtended(step.key) ? 0 : key::characterOf(step.key));
  }
  return step.used;
}

void KeyDecoder::endPaste(std::deque<KeyString>& out) {
  pasting_ = false;
  // A paste of control characters alone types nothing: no key.
  if (!pasted_.empty()) out.push_back(key::pasted(pasted_));
  pasted_.clear();
}

}  // namespace console
