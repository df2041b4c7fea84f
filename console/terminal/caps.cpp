#include "console/terminal/caps.h"

#include <algorithm>
#include <cstring>

#include "console/terminal/param_string.h"
#include "console/terminal/terminal_probe.h"
#include "console/terminal/terminfo_entry.h"

// <term.h> defines a macro for every capability's long name; keep it last and in this file.
#include <curses.h>
#include <term.h>

namespace console {

namespace {

// Terminfo's "absent" and "cancelled" values for strings.
const char* validString(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  return s;
}

// Where capabilities come from: the terminfo entry loaded by setupterm, or the built-in table.
struct CapSource {
  const char* (*string)(const char* capName);
  int (*number)(const char* capName);  // -1 when absent
  bool (*flag)(const char* capName);
};

const char* terminfoString(const char* capName) {
  return validString(tigetstr(capName));
}
int terminfoNumber(const char* capName) {
  return tigetnum(capName);
}
bool terminfoFlag(const char* capName) {
  return tigetflag(capName) > 0;
}

// An ANSI/xterm-like terminal with 16 colours, for a $TERM that terminfo does not know.
struct BuiltinCap {
  const char* name;
  const char* value;
};
constexpr BuiltinCap kBuiltin[] = {
    {"clear", "\033[H\033[2J"},
    {"home", "\033[H"},
    {"cr", "\r"},
    {"cuu1", "\033[A"},
    {"cud1", "\n"},
    {"cuf1", "\033[C"},
    {"cub1", "\b"},
    {"civis", "\033[?25l"},
    {"cnorm", "\033[?25h"},
    {"sgr0", "\033(B\033[m"},
    {"bold", "\033[1m"},
    {"rev", "\033[7m"},
    {"smso", "\033[7m"},
    {"rmso", "\033[27m"},
    {"op", "\033[39;49m"},
    {"smacs", "\033(0"},
    {"rmacs", "\033(B"},
    {"acsc", "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~"},
    {"bel", "\a"},
    {"smkx", "\033[?1h\033="},
    {"rmkx", "\033[?1l\033>"},
    {"cup", "\033[%i%p1%d;%p2%dH"},
    {"cuu", "\033[%p1%dA"},
    {"cud", "\033[%p1%dB"},
    {"cuf", "\033[%p1%dC"},
    {"cub", "\033[%p1%dD"},
    {"hpa", "\033[%i%p1%dG"},
    {"vpa", "\033[%i%p1%dd"},
    {"setaf", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"},
    {"setab", "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m"},
    // Its keys are the xterm and Linux console sequences the key decoder knows itself.
};

const char* builtinString(const char* capName) {
  for (const BuiltinCap& c : kBuiltin) {
    if (std::strcmp(c.name, capName) == 0) return c.value;
  }
  return nullptr;
}
int builtinNumber(const char* capName) {
  return std::strcmp(capName, "colors") == 0 ? 16 : -1;
}
bool builtinFlag(const char* capName) {
  return std::strcmp(capName, "am") == 0 || std::strcmp(capName, "xenl") == 0;
}

// The string capabilities read as they are, by their terminfo names. Parameterised ones keep
// their padding until they are expanded.
struct StringCap {
  const char* name;
  std::string TerminalCaps::*member;
  bool parameterised;
};
constexpr StringCap kStringCaps[] = {
    {"clear", &TerminalCaps::clear, false},    {"home", &TerminalCaps::home, false},
    {"cr", &TerminalCaps::cr, false},          {"cuu1", &TerminalCaps::cuu1, false},
    {"cud1", &TerminalCaps::cud1, false},      {"cuf1", &TerminalCaps::cuf1, false},
    {"cub1", &TerminalCaps::cub1, false},      {"civis", &TerminalCaps::civis, false},
    {"cnorm", &TerminalCaps::cnorm, false},    {"sgr0", &TerminalCaps::sgr0, false},
    {"bold", &TerminalCaps::bold, false},      {"rev", &TerminalCaps::rev, false},
    {"smso", &TerminalCaps::smso, false},      {"rmso", &TerminalCaps::rmso, false},
    {"op", &TerminalCaps::op, false},          {"smacs", &TerminalCaps::smacs, false},
    {"rmacs", &TerminalCaps::rmacs, false},    {"enacs", &TerminalCaps::enacs, false},
    {"acsc", &TerminalCaps::acsc, false},      {"bel", &TerminalCaps::bel, false},
    {"flash", &TerminalCaps::flash, false},    {"smkx", &TerminalCaps::keypadOn, false},
    {"rmkx", &TerminalCaps::keypadOff, false}, {"BE", &TerminalCaps::pasteOn, false},
    {"BD", &TerminalCaps::pasteOff, false},    {"cup", &TerminalCaps::cup, true},
    {"cuu", &TerminalCaps::cuu, true},         {"cud", &TerminalCaps::cud, true},
    {"cuf", &TerminalCaps::cuf, true},         {"cub", &TerminalCaps::cub, true},
    {"hpa", &TerminalCaps::hpa, true},         {"vpa", &TerminalCaps::vpa, true},
    {"ech", &TerminalCaps::ech, true},         {"setaf", &TerminalCaps::setaf, true},
    {"setab", &TerminalCaps::setab, true},     {"setf", &TerminalCaps::setf, true},
    {"setb", &TerminalCaps::setb, true},
};

struct FlagCap {
  const char* name;
  bool TerminalCaps::*member;
};
constexpr FlagCap kFlagCaps[] = {
    {"am", &TerminalCaps::autoWrap},
    {"xenl", &TerminalCaps::lateWrap},
    {"bce", &TerminalCaps::bce},
};

constexpr CapSource kBuiltinSource = {builtinString, builtinNumber, builtinFlag};

TerminalCaps capsFrom(const CapSource& src, std::string_view term) {
  auto plain = [&](const char* capName) { return withoutPadding(src.string(capName)); };
  TerminalCaps c;
  for (const StringCap& cap : kStringCaps) {
    const char* s = src.string(cap.name);
    c.*cap.member = cap.parameterised ? std::string(s ? s : "") : withoutPadding(s);
  }
  for (const FlagCap& cap : kFlagCaps) c.*cap.member = src.flag(cap.name);
  int colours = src.number("colors");
  bool canColour = !c.setaf.empty() || !c.setf.empty();
  c.colors = (colours >= 8 && canColour) ? colours : 0;
  c.entryLines = std::max(src.number("lines"), 0);
  c.entryCols = std::max(src.number("cols"), 0);
  if (c.clear.empty()) {
    // Without a clear capability, home and erase-to-end-of-screen do it.
    std::string ed = plain("ed");
    std::string home = c.home.empty() ? expandCap(c.cup, 0, 0) : c.home;
    if (!ed.empty()) c.clear = home + ed;
  }
  c.keys = terminfoKeySequences(src.string);
  if (c.pasteOn.empty() || c.pasteOff.empty()) {
    // Entries such as screen's lack the extended names though the terminal has the mode. An
    // ECMA-48 terminal ignores a private mode it does not know, so asking costs nothing; other
    // terminals are not asked.
    const bool ansi = c.cup.starts_with("\033[");
    c.pasteOn = ansi ? "\033[?2004h" : "";
    c.pasteOff = ansi ? "\033[?2004l" : "";
  }
  if (std::string start = plain("PS"), end = plain("PE"); !start.empty() && !end.empty()) {
    c.pasteMarkers = {start, end};
  }
  c.mayProbe = probeIsHarmless(term, c.cup, plain("sc"), plain("rc"));
  return c;
}

}  // namespace

std::vector<KeySequence> terminfoKeySequences(const char* (*lookup)(const char* capName)) {
  namespace scan = key::scan;
  struct Cap {
    const char* name;
    unsigned char scan;
  };
  static constexpr Cap kCaps[] = {
      {"kcuu1", scan::kUp},
      {"kcud1", scan::kDown},
      {"kcub1", scan::kLeft},
      {"kcuf1", scan::kRight},
      {"khome", scan::kHome},
      {"kend", scan::kEnd},
      {"kich1", scan::kIns},
      {"kdch1", scan::kDel},
      {"kpp", scan::kPgUp},
      {"knp", scan::kPgDn},
      {"kcbt", scan::kShiftTab},
      // Shift with the editing keys gives the plain key's code on a PC.
      {"kLFT", scan::kLeft},
      {"kRIT", scan::kRight},
      {"kHOM", scan::kHome},
      {"kEND", scan::kEnd},
      {"kIC", scan::kIns},
      {"kDC", scan::kDel},
      {"kPRV", scan::kPgUp},
      {"kNXT", scan::kPgDn},
  };
  // Keys that entries also name on the numeric keypad in application mode, whose sequences then
  // stay the keypad keys they are. The corners and centre, as printed on them: many entries
  // describe a VT100's keypad here, where the corners are digit keys (xterm's ka1 is ESC O w, its
  // keypad 7). The function keys: a VT100 has only PF1-PF4, and its entries name keypad 4-8 and
  // the comma kf5-kf10 (kf5 is ESC O t, keypad 4), so typed digits would arrive as F-keys.
  static constexpr Cap kMaybeKeypad[] = {
      {"kf1", scan::kF1},      {"kf2", scan::kF1 + 1}, {"kf3", scan::kF1 + 2},
      {"kf4", scan::kF1 + 3},  {"kf5", scan::kF1 + 4}, {"kf6", scan::kF1 + 5},
      {"kf7", scan::kF1 + 6},  {"kf8", scan::kF1 + 7}, {"kf9", scan::kF1 + 8},
      {"kf10", scan::kF1 + 9}, {"kf11", scan::kF11},   {"kf12", scan::kF12},
      {"ka1", scan::kHome},    {"ka3", scan::kPgUp},   {"kb2", scan::kCentre},
      {"kc1", scan::kEnd},     {"kc3", scan::kPgDn},
  };
  std::vector<KeySequence> out;
  auto add = [&](const char* name, KeyString k) {
    const char* s = validString(lookup(name));
    if (s == nullptr || *s == '\0') return;
    out.push_back({s, std::move(k)});
  };
  for (const Cap& c : kCaps) add(c.name, key::extended(c.scan));
  for (const Cap& c : kMaybeKeypad) {
    const char* s = validString(lookup(c.name));
    if (s != nullptr && !isKeypadSequence(s)) add(c.name, key::extended(c.scan));
  }
  add("kbs", key::character(key::kBackspace));
  add("kent", key::character(key::kEnter));
  return out;
}

std::string expandCap(const std::string& cap, int p1, int p2) {
  return ParamString(cap).expand(p1, p2);
}

namespace {

// What terminfo has for a terminal type.
enum class Entry {
  kLoaded,    // its entry, loaded for the tiget* calls until del_curterm
  kHardCopy,  // a printing terminal: setupterm refuses to load it for a screen
  kUnknown,   // not in the database, or no database at all
};

// Loads terminfo's entry for `term` (not empty). setupterm only reads the database here; fd 2 is
// where it would look for a window size. Without the environment and the window, lines and cols
// stay the entry's own.
Entry loadEntry(const char* term) {
  int status = 0;
  use_env(FALSE);
  TERMINAL* const before = cur_term;
  if (setupterm(term, 2, &status) == OK) return Entry::kLoaded;
  // Refused as hard-copy, the entry was loaded all the same: let it go.
  if (cur_term != before && cur_term != nullptr) del_curterm(cur_term);
  return status == 1 ? Entry::kHardCopy : Entry::kUnknown;
}

// The entry loaded can place the cursor anywhere: it names cup and is no printing terminal (hc).
bool loadedEntryPlacesCursor() {
  return !withoutPadding(terminfoString("cup")).empty() && !terminfoFlag("hc");
}

}  // namespace

bool loadTerminalCaps(const char* term, TerminalCaps& caps, std::string& whyNot) {
  if (term == nullptr || *term == '\0') {
    caps = capsFrom(kBuiltinSource, {});
    return true;
  }
  // The library would open it, and wait for ever on a FIFO: refused before.
  if (!terminfoEntryIsAFile(term, whyNot)) return false;
  const Entry entry = loadEntry(term);
  if (entry == Entry::kUnknown) {
    caps = capsFrom(kBuiltinSource, {});
    caps.mayProbe = probeIsHarmless(term, caps.cup, {}, {});
    return true;
  }
  TerminalCaps c;
  bool places = false;
  if (entry == Entry::kLoaded) {
    c = capsFrom({terminfoString, terminfoNumber, terminfoFlag}, term);
    places = loadedEntryPlacesCursor();
    del_curterm(cur_term);
  }
  if (!places) {
    whyNot = std::string("terminal type '") + term + "' cannot position the cursor";
    caps.placesCursor = false;
    return false;
  }
  caps = std::move(c);
  return true;
}

}  // namespace console
