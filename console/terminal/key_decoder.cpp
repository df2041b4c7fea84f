#include "console/terminal/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>

#include "console/cp437.h"

namespace {

constexpr unsigned char kEscByte = 0x1b;
// Parameter bytes after ESC [ or ESC O: no key sends more; anything longer is noise.
constexpr std::size_t kMaxParameters = 16;

KeyString unknownKey() {
  return key::extended(key::scan::kUnknown);
}

// The PC codes of one key alone and with each modifier. The PC gives Shift with a cursor key the
// plain key's code; with several modifiers, Alt wins over Ctrl, and Ctrl over Shift.
struct Forms {
  unsigned char plain, shift, ctrl, alt;
};

constexpr Forms kUp{72, 72, 141, 152};
constexpr Forms kDown{80, 80, 145, 160};
constexpr Forms kRight{77, 77, 116, 157};
constexpr Forms kLeft{75, 75, 115, 155};
constexpr Forms kHome{71, 71, 119, 151};
constexpr Forms kEnd{79, 79, 117, 159};
constexpr Forms kIns{82, 82, 146, 162};
constexpr Forms kDel{83, 83, 147, 163};
constexpr Forms kPgUp{73, 73, 132, 153};
constexpr Forms kPgDn{81, 81, 118, 161};
// Alt with the keypad's keys composes a code on the PC, so Alt-5 has no key of its own.
constexpr Forms kCentre{76, 76, 143, key::scan::kUnknown};

constexpr std::array<Forms, 12> kFunctionKeys = [] {
  std::array<Forms, 12> f{};
  for (unsigned char i = 0; i < 10; ++i) {
    f[i] = {static_cast<unsigned char>(59 + i), static_cast<unsigned char>(84 + i),
            static_cast<unsigned char>(94 + i), static_cast<unsigned char>(104 + i)};
  }
  f[10] = {133, 135, 137, 139};
  f[11] = {134, 136, 138, 140};
  return f;
}();

constexpr std::array<const Forms*, 11> kEditingKeys = {
    &kUp, &kDown, &kRight, &kLeft, &kHome, &kEnd, &kIns, &kDel, &kPgUp, &kPgDn, &kCentre};

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

KeyString withMods(const Forms& f, Mods m) {
  return key::extended(m.alt ? f.alt : m.ctrl ? f.ctrl : m.shift ? f.shift : f.plain);
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8 (taken as Alt).
std::optional<Mods> xtermMods(int param) {
  if (param <= 1) return Mods{};
  if (param > 16) return std::nullopt;
  int bits = param - 1;
  return Mods{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The Alt form of a key already decoded, for a sequence with an ESC in front of it.
KeyString altOf(const KeyString& k) {
  if (!key::isExtended(k)) return unknownKey();
  const unsigned char code = key::scanCode(k);
  auto has = [code](const Forms& f) {
    return code == f.plain || code == f.shift || code == f.ctrl || code == f.alt;
  };
  for (const Forms* f : kEditingKeys) {
    if (has(*f)) return key::extended(f->alt);
  }
  for (const Forms& f : kFunctionKeys) {
    if (has(f)) return key::extended(f.alt);
  }
  return unknownKey();
}

// Alt with a key that gives a character, as the PC reports it.
KeyString altKey(unsigned char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned char kRowStart[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    std::size_t at = kRows[r].find(static_cast<char>(c));
    if (at != std::string_view::npos) return key::extended(kRowStart[r] + at);
  }
  if (c >= '1' && c <= '9') return key::extended(key::scan::kAlt1 + (c - '1'));
  switch (c) {
    case '0':
      return key::extended(129);
    case '-':
      return key::extended(130);
    case '=':
      return key::extended(131);
    case '[':
      return key::extended(26);
    case ']':
      return key::extended(27);
    case ';':
      return key::extended(39);
    case '\'':
      return key::extended(40);
    case '`':
      return key::extended(41);
    case '\\':
      return key::extended(43);
    case ',':
      return key::extended(51);
    case '.':
      return key::extended(52);
    case '/':
      return key::extended(53);
    case 8:
    case 127:
      return key::extended(14);  // Alt-Backspace
    case 9:
      return key::extended(165);  // Alt-Tab
    case 13:
      return key::extended(28);  // Alt-Enter
    case ' ':
      return key::character(' ');
    default:
      return unknownKey();
  }
}

const Forms* tildeKey(int n, Mods& m) {
  switch (n) {
    case 1:
    case 7:
      return &kHome;
    case 2:
      return &kIns;
    case 3:
      return &kDel;
    case 4:
    case 8:
      return &kEnd;
    case 5:
      return &kPgUp;
    case 6:
      return &kPgDn;
    case 23:
    case 24:
      return &kFunctionKeys[n - 13];
    default:
      break;
  }
  if (n >= 11 && n <= 15) return &kFunctionKeys[n - 11];
  if (n >= 17 && n <= 21) return &kFunctionKeys[n - 12];
  // The Linux console and rxvt send Shift-F3..Shift-F10 as their F13..F20.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n == kShifted[i]) {
      m.shift = true;
      return &kFunctionKeys[2 + i];
    }
  }
  return nullptr;
}

const Forms* letterKey(unsigned char final) {
  switch (final) {
    case 'A':
      return &kUp;
    case 'B':
      return &kDown;
    case 'C':
      return &kRight;
    case 'D':
      return &kLeft;
    case 'H':
      return &kHome;
    case 'F':
      return &kEnd;
    case 'E':  // xterm
    case 'G':  // the Linux console
      return &kCentre;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return &kFunctionKeys[final - 'P'];
    default:
      return nullptr;
  }
}

// The numeric keypad in application mode (ESC O p is 0, ESC O M is Enter).
KeyString keypadKey(unsigned char final) {
  if (final >= 'p' && final <= 'y') return key::character('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return key::character(key::kEnter);
    case 'j':
      return key::character('*');
    case 'k':
      return key::character('+');
    case 'l':
      return key::character(',');
    case 'm':
      return key::character('-');
    case 'n':
      return key::character('.');
    case 'o':
      return key::character('/');
    case 'X':
      return key::character('=');
    default:
      return {};
  }
}

// ESC O and a final byte of the application keypad.
bool isKeypadForm(std::string_view s) {
  return s.size() == 3 && static_cast<unsigned char>(s[0]) == kEscByte && s[1] == 'O' &&
         !keypadKey(static_cast<unsigned char>(s[2])).empty();
}

// Numbers of a control sequence; nullopt when it holds anything but digits and ';'.
std::optional<std::vector<int>> numbers(std::string_view params) {
  std::vector<int> out;
  if (params.empty()) return out;
  out.push_back(0);
  for (char c : params) {
    if (c == ';') {
      if (out.size() == 3) return std::nullopt;
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() > 999) return std::nullopt;
      out.back() = out.back() * 10 + (c - '0');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// The key of a complete ESC [ or ESC O sequence with these parameters and final byte.
KeyString interpret(char intro, std::string_view params, unsigned char final) {
  std::optional<std::vector<int>> p = numbers(params);
  if (!p) return unknownKey();
  const std::size_t n = p->size();
  if (n == 0) {
    if (intro == 'O') {
      if (KeyString k = keypadKey(final); !k.empty()) return k;
      if (final >= 'a' && final <= 'd')
        return withMods(*letterKey(final - 'a' + 'A'), {.ctrl = true});
    } else {
      if (final == 'Z') return key::extended(key::scan::kShiftTab);
      if (final >= 'a' && final <= 'd') return withMods(*letterKey(final - 'a' + 'A'), {});
    }
  }
  if (const Forms* f = letterKey(final)) {
    // ESC [ 1;5D; older forms put the modifier first: ESC O 5D.
    int mod = n == 0 ? 1 : n == 1 ? (*p)[0] : (*p)[0] <= 1 && n == 2 ? (*p)[1] : -1;
    std::optional<Mods> m = xtermMods(mod);
    return m ? withMods(*f, *m) : unknownKey();
  }
  if (intro == '[' && final == 'Z' && n == 2 && (*p)[0] <= 1) {
    std::optional<Mods> m = xtermMods((*p)[1]);
    if (m && !m->alt && !m->ctrl) return key::extended(key::scan::kShiftTab);
    return unknownKey();
  }
  if (intro == '[' && n >= 1 && n <= 2 &&
      (final == '~' || final == '^' || final == '$' || final == '@')) {
    std::optional<Mods> m = xtermMods(n == 2 ? (*p)[1] : 1);
    if (!m) return unknownKey();
    // rxvt marks Shift with '$', Ctrl with '^', both with '@'.
    if (final == '$' || final == '@') m->shift = true;
    if (final == '^' || final == '@') m->ctrl = true;
    const Forms* f = tildeKey((*p)[0], *m);
    return f ? withMods(*f, *m) : unknownKey();
  }
  return unknownKey();
}

enum class Utf8 { kValid, kIncomplete, kInvalid };

struct Utf8Char {
  Utf8 status;
  std::size_t length;  // bytes the character or the invalid run takes
  char32_t c = 0;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. An invalid run is the
// longest start of a character that was valid so far, or one byte.
Utf8Char decodeUtf8(std::string_view s) {
  auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t need = 0;
  char32_t c = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {Utf8::kInvalid, 1};
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return {Utf8::kIncomplete, s.size()};
    auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) return {Utf8::kInvalid, i};
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
  }
  return {Utf8::kValid, need, c};
}

// One key read from the front of the pending bytes.
struct Step {
  std::size_t used = 0;  // 0: what is there may still grow into a key; wait for more
  KeyString key;         // empty: the bytes are dropped
  bool discardRest = false;
  bool startsPaste = false;  // the bytes used are a paste's start marker
};

Step take(std::size_t used, KeyString key) {
  return {used, std::move(key)};
}

struct Reader {
  const std::vector<KeySequence>& keys;
  bool utf8;
  const PasteMarkers& paste;
  bool timedOut;  // no more bytes will join what is pending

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
    Utf8Char u = decodeUtf8(s);
    if (u.status == Utf8::kIncomplete) return timedOut ? take(s.size(), {}) : Step{};
    if (u.status == Utf8::kInvalid) return take(u.length, {});
    int code = unicodeToCp437(u.c);
    if (code < 32 || code == 127) return take(u.length, unknownKey());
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
      default:
        return alt(s);
    }
  }

  Step csi(std::string_view s) const {
    if (s.size() >= 3 && s[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A .. ESC [ [ E
      if (s.size() == 3) return timedOut ? take(3, unknownKey()) : Step{};
      auto c = static_cast<unsigned char>(s[3]);
      if (c >= 'A' && c <= 'E') return take(4, key::extended(key::scan::kF1 + (c - 'A')));
      return take(c >= 0x20 && c < 0x7f ? 4 : 3, unknownKey());
    }
    return parameters(s, '[');
  }

  // ESC [ or ESC O, parameter bytes, a final byte.
  Step parameters(std::string_view s, char intro) const {
    constexpr std::size_t start = 2;
    std::size_t i = start;
    for (; i < s.size(); ++i) {
      auto c = static_cast<unsigned char>(s[i]);
      bool rxvtFinal = intro == '[' && c == '$' && i > start && s[i - 1] >= '0' && s[i - 1] <= '9';
      if ((c >= 0x40 && c <= 0x7e) || rxvtFinal) {
        return take(i + 1, interpret(intro, s.substr(start, i - start), c));
      }
      if (c < 0x30 || c > 0x3f) return broken(i, intro);  // it cannot continue the sequence
      if (i - start == kMaxParameters) return {i, unknownKey(), true};
    }
    return timedOut ? broken(i, intro) : Step{};
  }

  // A sequence cut short after `used` bytes; ESC [ or ESC O alone was Alt with that key.
  static Step broken(std::size_t used, char intro) {
    return take(used, used == 2 ? altKey(static_cast<unsigned char>(intro)) : unknownKey());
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
      if (inner.used >= 3) return {1 + inner.used, altOf(inner.key), inner.discardRest};
    }
    return take(1, key::character(key::kEsc));
  }

  Step alt(std::string_view s) const {
    auto c = static_cast<unsigned char>(s[1]);
    if (c < 0x80 || !utf8) return take(2, altKey(c));
    Step ch = text(s.substr(1));
    if (ch.used == 0) return {};
    return take(1 + ch.used, unknownKey());
  }
};

}  // namespace

std::vector<KeySequence> terminfoKeySequences(const char* (*lookup)(const char* capName)) {
  struct Cap {
    const char* name;
    unsigned char scan;
  };
  static constexpr Cap kCaps[] = {
      {"kcuu1", 72},
      {"kcud1", 80},
      {"kcub1", 75},
      {"kcuf1", 77},
      {"khome", 71},
      {"kend", 79},
      {"kich1", 82},
      {"kdch1", 83},
      {"kpp", 73},
      {"knp", 81},
      {"kcbt", 15},
      // Shift with the editing keys gives the plain key's code on a PC.
      {"kLFT", 75},
      {"kRIT", 77},
      {"kHOM", 71},
      {"kEND", 79},
      {"kIC", 82},
      {"kDC", 83},
      {"kPRV", 73},
      {"kNXT", 81},
      {"kf1", 59},
      {"kf2", 60},
      {"kf3", 61},
      {"kf4", 62},
      {"kf5", 63},
      {"kf6", 64},
      {"kf7", 65},
      {"kf8", 66},
      {"kf9", 67},
      {"kf10", 68},
      {"kf11", 133},
      {"kf12", 134},
  };
  // The keypad's corners and centre, as printed on them. Many entries describe a VT100's keypad
  // here, where the corners are digit keys in application mode (xterm's ka1 is ESC O w, its
  // keypad 7): those sequences stay the digits they are.
  static constexpr Cap kKeypadCorners[] = {
      {"ka1", key::scan::kHome}, {"ka3", key::scan::kPgUp}, {"kb2", key::scan::kCentre},
      {"kc1", key::scan::kEnd},  {"kc3", key::scan::kPgDn},
  };
  std::vector<KeySequence> out;
  auto add = [&](const char* name, KeyString k) {
    const char* s = lookup(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1) || *s == '\0') return;
    out.push_back({s, std::move(k)});
  };
  for (const Cap& c : kCaps) add(c.name, key::extended(c.scan));
  for (const Cap& c : kKeypadCorners) {
    const char* s = lookup(c.name);
    if (s != nullptr && s != reinterpret_cast<const char*>(-1) && !isKeypadForm(s)) {
      add(c.name, key::extended(c.scan));
    }
  }
  add("kbs", key::character(key::kBackspace));
  add("kent", key::character(key::kEnter));
  return out;
}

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
  const Reader reader{keys_, utf8_, paste_, timedOut};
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
  const Reader reader{keys_, utf8_, paste_, timedOut};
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
