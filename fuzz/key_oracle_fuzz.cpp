// The key decoder against an answer it cannot share: keys encoded from the real terminfo entries
// of the terminal types the tests know, and in the forms a PC-style terminal sends with or
// without terminfo (cursor and editing keys in both cursor modes, with every modifier; function
// keys; the application keypad; Alt with a letter or digit; the keyboard protocol's CSI u forms),
// mixed with typed text, lone Esc keys and pastes, split into reads at arbitrary points, must
// come back as the keys they are.
// What each key is comes from this file's own tables of PC keyboard codes, by terminfo name or
// by sequence, not from the decoder's.
//
// Input: the first byte picks the terminal (low three bits) and UTF-8 (bit 3). Then items, each
// an item byte and its argument byte: the item byte's low two bits pick the kind (a terminfo key,
// a PC form, picked by two argument bytes, a typed character, an Esc or a paste), bits 2 to 5
// where its bytes are split
// between two reads (0: not split), bit 6 ends the read after it, bit 7 whether the reads come
// at once or some milliseconds apart (always less than the Esc timeout).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/caps.h"
#include "console/terminal/key_decoder.h"
#include "testkit/cp437_glyphs.h"
#include "testkit/terminfo.h"

using console::KeyDecoder;
using console::KeyString;
using console::TerminalCaps;

namespace {

// The unknown type gets the built-in capabilities: only the PC forms are sent to it.
constexpr const char* kTerms[8] = {
    "xterm-256color", "xterm", "screen-256color", "tmux-256color", "linux",
    "vt100",          "st",    "no-such-term"};

// A PC key that gives no character: NUL and its scan code.
KeyString pc(int scan) {
  return KeyString{'\0', static_cast<char>(scan)};
}
KeyString typed(int c) {
  return KeyString(1, static_cast<char>(c));
}

// The PC keyboard's codes of a key alone and with Shift, Ctrl and Alt (Shift with an editing
// key gives the key's own code; 0: no code). With several modifiers, Alt counts before Ctrl and
// Ctrl before Shift.
struct PcKey {
  const char* name;
  int plain, shift, ctrl, alt;
};

constexpr PcKey kHome{"Home", 71, 71, 119, 151}, kUp{"Up", 72, 72, 141, 152},
    kPgUp{"PgUp", 73, 73, 132, 153}, kLeft{"Left", 75, 75, 115, 155},
    kCentre{"keypad 5", 76, 76, 143, 0}, kRight{"Right", 77, 77, 116, 157},
    kEnd{"End", 79, 79, 117, 159}, kDown{"Down", 80, 80, 145, 160}, kPgDn{"PgDn", 81, 81, 118, 161},
    kIns{"Ins", 82, 82, 146, 162}, kDel{"Del", 83, 83, 147, 163};

constexpr PcKey kF[12] = {
    {"F1", 59, 84, 94, 104},   {"F2", 60, 85, 95, 105},     {"F3", 61, 86, 96, 106},
    {"F4", 62, 87, 97, 107},   {"F5", 63, 88, 98, 108},     {"F6", 64, 89, 99, 109},
    {"F7", 65, 90, 100, 110},  {"F8", 66, 91, 101, 111},    {"F9", 67, 92, 102, 112},
    {"F10", 68, 93, 103, 113}, {"F11", 133, 135, 137, 139}, {"F12", 134, 136, 138, 140},
};

// xterm's modifier parameter m (2 to 8): m - 1 is Shift 1 + Alt 2 + Ctrl 4.
int codeWith(const PcKey& k, int m) {
  const int bits = m - 1;
  if (bits & 2) return k.alt;
  if (bits & 4) return k.ctrl;
  if (bits & 1) return k.shift;
  return k.plain;
}

struct Encoded {
  std::string bytes;
  KeyString key;
};

// The VT100 keypad in application mode: ESC O and a final byte for each key printed on it.
constexpr std::string_view kKeypadFinals = "pqrstuvwxyMjklmnoX";
constexpr std::string_view kKeypadPrinted = "0123456789\r*+,-./=";

bool isKeypadApplication(std::string_view bytes) {
  return bytes.size() == 3 && bytes[0] == '\x1b' && bytes[1] == 'O' &&
         kKeypadFinals.find(bytes[2]) != std::string_view::npos;
}

// What each terminfo key name is, on a PC.
std::map<std::string, KeyString> terminfoKeys(bool linuxConsole) {
  std::map<std::string, KeyString> keys = {
      {"kcuu1", pc(kUp.plain)},    {"kcud1", pc(kDown.plain)}, {"kcub1", pc(kLeft.plain)},
      {"kcuf1", pc(kRight.plain)}, {"khome", pc(kHome.plain)}, {"kend", pc(kEnd.plain)},
      {"kich1", pc(kIns.plain)},   {"kdch1", pc(kDel.plain)},  {"kpp", pc(kPgUp.plain)},
      {"knp", pc(kPgDn.plain)},    {"kcbt", pc(15)},           {"kLFT", pc(kLeft.shift)},
      {"kRIT", pc(kRight.shift)},  {"kHOM", pc(kHome.shift)},  {"kEND", pc(kEnd.shift)},
      {"kIC", pc(kIns.shift)},     {"kDC", pc(kDel.shift)},    {"kPRV", pc(kPgUp.shift)},
      {"kNXT", pc(kPgDn.shift)},   {"kbs", typed(8)},          {"kent", typed(13)},
      {"ka1", pc(kHome.plain)},    {"ka3", pc(kPgUp.plain)},   {"kb2", pc(kCentre.plain)},
      {"kc1", pc(kEnd.plain)},     {"kc3", pc(kPgDn.plain)},
  };
  for (int i = 0; i < 12; ++i) keys["kf" + std::to_string(i + 1)] = pc(kF[i].plain);
  if (linuxConsole) {
    // The Linux console's F13 to F20 are Shift with F3 to F10.
    for (int i = 0; i < 8; ++i) keys["kf" + std::to_string(13 + i)] = pc(kF[2 + i].shift);
  } else {
    // xterm's F13 and up: F1 to F12 again with Shift (m 2), Ctrl (5), Ctrl-Shift (6), Alt (3),
    // Alt-Shift (4).
    constexpr int kMods[] = {2, 5, 6, 3, 4};
    for (int set = 0; set < 5; ++set) {
      for (int i = 0; i < 12; ++i) {
        keys["kf" + std::to_string(13 + 12 * set + i)] = pc(codeWith(kF[i], kMods[set]));
      }
    }
  }
  return keys;
}

// The keys of `term`'s own entry, each with the PC key it is.
std::vector<Encoded> entryKeys(const char* term) {
  std::vector<Encoded> out;
  const bool linuxConsole = std::string_view(term) == "linux";
  for (const auto& [name, key] : terminfoKeys(linuxConsole)) {
    std::string bytes = testkit::terminfoString(term, name.c_str());
    if (bytes.empty()) continue;
    const bool corner =
        name == "ka1" || name == "ka3" || name == "kb2" || name == "kc1" || name == "kc3";
    const bool function = name.starts_with("kf");
    if ((corner || function) && isKeypadApplication(bytes)) {
      // Many entries describe the keypad of a VT100 here: a digit key, not an editing key; and a
      // VT100's entry names its keypad 4-8 and comma kf5-kf10, keys that type what is printed on
      // them.
      const std::size_t at = kKeypadFinals.find(bytes[2]);
      out.push_back({bytes, typed(kKeypadPrinted[at])});
    } else {
      out.push_back({bytes, key});
    }
  }
  return out;
}

// What a PC-style terminal sends without asking terminfo, each with the PC key it is.
std::vector<Encoded> pcForms() {
  std::vector<Encoded> out;
  auto add = [&](std::string bytes, int code) {
    if (code != 0) out.push_back({std::move(bytes), pc(code)});
  };
  const std::string esc = "\x1b";
  struct Lettered {
    char final;
    const PcKey* key;
  };
  const Lettered kLettered[] = {{'A', &kUp},   {'B', &kDown}, {'C', &kRight}, {'D', &kLeft},
                                {'H', &kHome}, {'F', &kEnd},  {'E', &kCentre}};
  for (const Lettered& l : kLettered) {
    add(esc + "[" + l.final, l.key->plain);  // normal cursor mode
    add(esc + "O" + l.final, l.key->plain);  // application cursor mode
    for (int m = 2; m <= 8; ++m)
      add(esc + "[1;" + std::to_string(m) + l.final, codeWith(*l.key, m));
  }
  add(esc + "[G", kCentre.plain);  // the Linux console's keypad 5
  struct Numbered {
    int n;
    const PcKey* key;
  };
  const Numbered kNumbered[] = {{1, &kHome},  {2, &kIns},   {3, &kDel},    {4, &kEnd},
                                {5, &kPgUp},  {6, &kPgDn},  {7, &kHome},   {8, &kEnd},
                                {15, &kF[4]}, {17, &kF[5]}, {18, &kF[6]},  {19, &kF[7]},
                                {20, &kF[8]}, {21, &kF[9]}, {23, &kF[10]}, {24, &kF[11]}};
  for (const Numbered& k : kNumbered) {
    const std::string n = std::to_string(k.n);
    add(esc + "[" + n + "~", k.key->plain);
    for (int m = 2; m <= 8; ++m)
      add(esc + "[" + n + ";" + std::to_string(m) + "~", codeWith(*k.key, m));
  }
  for (int i = 0; i < 4; ++i) {
    const char final = static_cast<char>('P' + i);
    add(esc + "O" + final, kF[i].plain);
    for (int m = 2; m <= 8; ++m) add(esc + "[1;" + std::to_string(m) + final, codeWith(kF[i], m));
  }
  for (int i = 0; i < 5; ++i) add(esc + "[[" + static_cast<char>('A' + i), kF[i].plain);  // Linux
  add(esc + "[Z", 15);  // Shift-Tab
  // Alt with a letter: the PC's codes follow the keyboard's rows.
  struct Row {
    std::string_view letters;
    int first;
  };
  for (const Row& r : {Row{"qwertyuiop", 16}, Row{"asdfghjkl", 30}, Row{"zxcvbnm", 44}}) {
    for (std::size_t i = 0; i < r.letters.size(); ++i)
      add(esc + r.letters[i], r.first + static_cast<int>(i));
  }
  for (int d = 1; d <= 9; ++d) add(esc + static_cast<char>('0' + d), 119 + d);
  add(esc + "0", 129);
  for (std::size_t i = 0; i < kKeypadFinals.size(); ++i) {
    out.push_back({esc + "O" + kKeypadFinals[i], typed(kKeypadPrinted[i])});
  }
  return out;
}

// The keyboard protocol's forms (CSI code ; modifiers u), as a terminal that speaks it sends
// them once the program has pushed its flag 1: the keys that would otherwise be ambiguous, and
// the numeric keypad's keys by the protocol's own codes. Its modifier parameter is xterm's, with
// the lock keys (Caps Lock 64, Num Lock 128) that change nothing on a PC.
std::vector<Encoded> protocolForms() {
  std::vector<Encoded> out;
  auto csiU = [](int code, int m) {
    return "\x1b[" + std::to_string(code) + (m == 1 ? "" : ";" + std::to_string(m)) + "u";
  };
  struct Form {
    int code, m;
    KeyString key;
  };
  // The PC's codes for Esc, Enter, Tab and Backspace with Shift (m 2), Alt (3) and Ctrl (5).
  const Form kForms[] = {
      {27, 1, typed(27)},   {27, 2, typed(27)},  {27, 5, typed(27)},  {13, 1, typed(13)},
      {13, 2, typed(13)},   {13, 5, typed(10)},  {13, 3, pc(28)},     {9, 1, typed(9)},
      {9, 2, pc(15)},       {9, 5, pc(148)},     {9, 3, pc(165)},     {127, 1, typed(8)},
      {127, 5, typed(127)}, {127, 3, pc(14)},    {97, 5, typed(1)},   {122, 5, typed(26)},
      {99, 5, typed(3)},    {97, 2, typed('A')}, {97, 3, pc(30)},     {109, 3, pc(50)},
      {49, 3, pc(120)},     {48, 3, pc(129)},    {32, 1, typed(' ')}, {97, 1, typed('a')},
  };
  for (const Form& f : kForms) {
    out.push_back({csiU(f.code, f.m), f.key});
    out.push_back({csiU(f.code, f.m + 128), f.key});  // with Num Lock on
  }
  // The keypad: 57399 to 57408 are its digits, then . / * - + Enter = and the separator.
  constexpr std::string_view kPrinted = "0123456789./*-+\r=,";
  for (std::size_t i = 0; i < kPrinted.size(); ++i) {
    const int code = 57399 + static_cast<int>(i);
    out.push_back({csiU(code, 1), typed(kPrinted[i])});
    out.push_back({csiU(code, 129), typed(kPrinted[i])});
  }
  out.push_back({csiU(57414, 5), typed(10)});  // Ctrl with the keypad's Enter: a line feed
  out.push_back({csiU(57414, 3), pc(166)});
  // Its editing keys with Num Lock off, as those of the PC keypad, with every modifier.
  const PcKey* kMoves[] = {&kLeft, &kRight, &kUp,  &kDown, &kPgUp,  &kPgDn,
                           &kHome, &kEnd,   &kIns, &kDel,  &kCentre};
  for (std::size_t i = 0; i < std::size(kMoves); ++i) {
    const int code = 57417 + static_cast<int>(i);
    for (int m = 1; m <= 8; ++m) {
      const int pcCode = codeWith(*kMoves[i], m);
      if (pcCode != 0) out.push_back({csiU(code, m), pc(pcCode)});
    }
  }
  return out;
}

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// A typed byte `b` as the terminal sends it and the key it is. Esc is left to its own item.
Encoded typedCharacter(std::uint8_t b, bool utf8Locale) {
  if (b == 0x1b) b = 'e';
  if (b == 0) return {std::string(1, '\0'), pc(3)};  // Ctrl-@ (Ctrl-2)
  if (b == 0x7f) return {"\x7f", typed(8)};          // the Backspace key of most terminals
  if (b < 0x80 || !utf8Locale) return {std::string(1, static_cast<char>(b)), typed(b)};
  // A character of the PC set beyond ASCII, sent as its Unicode form.
  return {utf8(testkit::kCp437Glyphs[b]), typed(b)};
}

// A paste of the characters in `text`: the control characters in it are left out of the key.
Encoded paste(std::string_view text, bool utf8Locale) {
  Encoded e{"\x1b[200~", KeyString{'\0', static_cast<char>(255)}};
  for (unsigned char c : text) {
    if (c == '\r' || c == '\n' || c == '\t') {
      e.bytes += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      e.bytes += static_cast<char>(c);
      e.key += static_cast<char>(c);
    } else if (c >= 0x80 && utf8Locale) {
      e.bytes += utf8(testkit::kCp437Glyphs[c]);
      e.key += static_cast<char>(c);
    }
  }
  e.bytes += "\x1b[201~";
  if (e.key.size() == 2) e.key.clear();  // nothing to type: no key at all
  return e;
}

struct Terminal {
  TerminalCaps caps;
  std::vector<Encoded> entry;
  std::vector<Encoded> pcForms;  // less those the entry gives a meaning of its own
};

const Terminal& terminalFor(const char* term) {
  static std::map<std::string, Terminal> cache;
  auto it = cache.find(term);
  if (it == cache.end()) {
    Terminal t;
    std::string why;
    if (!console::loadTerminalCaps(term, t.caps, why)) {
      std::fprintf(stderr, "%s: %s\n", term, why.c_str());
      std::abort();
    }
    t.entry = entryKeys(term);
    // vt100's entry names its keypad's keys as function keys, for one.
    std::vector<Encoded> forms = pcForms();
    for (Encoded& e : protocolForms()) forms.push_back(std::move(e));
    for (const Encoded& form : forms) {
      bool own = false;
      for (const Encoded& e : t.entry) own = own || e.bytes == form.bytes;
      if (!own) t.pcForms.push_back(form);
    }
    it = cache.emplace(term, std::move(t)).first;
  }
  return it->second;
}

std::string shown(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    s += hex;
  }
  return s;
}

constexpr long long kGaps[2] = {0, 7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* term = kTerms[data[0] & 7];
  const bool utf8Locale = (data[0] & 8) != 0;
  const Terminal& terminal = terminalFor(term);
  KeyDecoder decoder(terminal.caps.keys, utf8Locale, terminal.caps.pasteMarkers);

  std::deque<KeyString> got;
  std::vector<KeyString> want;
  std::vector<std::string> sent;  // each key's bytes, for the report
  std::string read;
  long long now = 0;
  auto endRead = [&](long long gap) {
    if (read.empty()) return;
    now += gap;
    decoder.feed(read, now, got);
    read.clear();
  };

  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const std::uint8_t item = data[i], arg = data[i + 1];
    const long long gap = kGaps[item >> 7];
    Encoded e;
    bool lone = false;  // an Esc: nothing may follow it within the timeout
    switch (item & 3) {
      case 0:
        if (terminal.entry.empty()) continue;
        e = terminal.entry[arg % terminal.entry.size()];
        break;
      case 1: {
        // More forms than a byte can pick: the next byte picks too.
        const std::size_t pick = i + 2 < size ? std::size_t{arg} << 8 | data[++i + 1] : arg;
        e = terminal.pcForms[pick % terminal.pcForms.size()];
        break;
      }
      case 2:
        e = typedCharacter(arg, utf8Locale);
        break;
      case 3:
        if (arg < 0x40) {
          e = {"\x1b", typed(27)};
          lone = true;
        } else {
          const std::size_t n = std::min<std::size_t>(arg & 15, size - i - 2);
          e = paste(std::string_view(reinterpret_cast<const char*>(data + i + 2), n), utf8Locale);
          i += n;
        }
        break;
    }
    const std::size_t split = (item >> 2) & 15;
    if (split > 0 && split < e.bytes.size()) {
      read += e.bytes.substr(0, split);
      endRead(gap);
      read += e.bytes.substr(split);
    } else {
      read += e.bytes;
    }
    if (!e.key.empty()) want.push_back(e.key);
    sent.push_back(e.bytes);
    if (lone) {
      endRead(gap);
      now += KeyDecoder::kEscTimeoutMs;
      decoder.expire(now, got);
    } else if (item & 0x40) {
      endRead(gap);
    }
  }
  endRead(0);
  decoder.expire(now + 100000, got);

  if (std::vector<KeyString>(got.begin(), got.end()) != want) {
    std::fprintf(stderr, "%s, %s: the keys decoded are not the keys sent\n", term,
                 utf8Locale ? "UTF-8" : "8-bit");
    const std::size_t n = std::max(got.size(), want.size());
    for (std::size_t k = 0; k < n; ++k) {
      const std::string g = k < got.size() ? shown(got[k]) : "-";
      const std::string w = k < want.size() ? shown(want[k]) : "-";
      std::fprintf(stderr, "  %2zu: got %-14s want %-14s%s\n", k, g.c_str(), w.c_str(),
                   g == w ? "" : "  <--");
    }
    for (const std::string& b : sent) std::fprintf(stderr, "  sent %s\n", shown(b).c_str());
    std::abort();
  }
  return 0;
}
