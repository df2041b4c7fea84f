#include "console/terminal_caps.h"

#include <cstring>

// <term.h> defines a macro for every capability's long name; keep it last and in this file.
#include <curses.h>
#include <term.h>

namespace {

// Terminfo's "absent" and "cancelled" values for strings.
const char* validString(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return nullptr;
  return s;
}

const char* terminfoString(const char* capName) {
  return validString(tigetstr(capName));
}

std::string stringCap(const char* capName) {
  return withoutPadding(terminfoString(capName));
}

std::string rawCap(const char* capName) {
  const char* s = terminfoString(capName);
  return s ? std::string(s) : std::string();
}

}  // namespace

std::string withoutPadding(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  for (const char* p = s; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string expandCap(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  // tiparm takes a char* it does not change; it keeps padding, which is dropped here.
  return withoutPadding(tiparm(const_cast<char*>(cap.c_str()), p1, p2));
}

TerminalCaps builtinTerminalCaps() {
  TerminalCaps c;
  c.name = "ansi (built-in)";
  c.builtin = true;
  c.clear = "\033[H\033[2J";
  c.home = "\033[H";
  c.cr = "\r";
  c.cuu1 = "\033[A";
  c.cud1 = "\n";
  c.cuf1 = "\033[C";
  c.cub1 = "\b";
  c.civis = "\033[?25l";
  c.cnorm = "\033[?25h";
  c.sgr0 = "\033(B\033[m";
  c.bold = "\033[1m";
  c.rev = "\033[7m";
  c.smso = "\033[7m";
  c.op = "\033[39;49m";
  c.smacs = "\033(0";
  c.rmacs = "\033(B";
  c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.bel = "\a";
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.cuu = "\033[%p1%dA";
  c.cud = "\033[%p1%dB";
  c.cuf = "\033[%p1%dC";
  c.cub = "\033[%p1%dD";
  c.hpa = "\033[%i%p1%dG";
  c.vpa = "\033[%i%p1%dd";
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.colors = 16;
  c.autoWrap = true;
  c.lateWrap = true;
  // The key decoder knows the xterm and Linux console sequences itself.
  return c;
}

bool loadTerminalCaps(const char* term, TerminalCaps& caps, std::string& whyNot) {
  if (term == nullptr || *term == '\0') {
    caps = builtinTerminalCaps();
    return true;
  }
  int status = 0;
  // Output goes nowhere: setupterm only reads the database here (fd 2 is only used for sizes).
  if (setupterm(term, 2, &status) != OK) {
    // Not in the database (status 0) or no database at all (-1): the built-in capabilities.
    caps = builtinTerminalCaps();
    caps.name = std::string(term) + " (unknown; built-in ansi)";
    return true;
  }
  TerminalCaps c;
  c.name = term;
  c.cup = rawCap("cup");
  if (c.cup.empty() || tigetflag("hc") > 0) {
    del_curterm(cur_term);
    whyNot = std::string("terminal type '") + term + "' cannot position the cursor";
    return false;
  }
  c.clear = stringCap("clear");
  c.home = stringCap("home");
  c.cr = stringCap("cr");
  c.cuu1 = stringCap("cuu1");
  c.cud1 = stringCap("cud1");
  c.cuf1 = stringCap("cuf1");
  c.cub1 = stringCap("cub1");
  c.civis = stringCap("civis");
  c.cnorm = stringCap("cnorm");
  c.sgr0 = stringCap("sgr0");
  c.bold = stringCap("bold");
  c.rev = stringCap("rev");
  c.smso = stringCap("smso");
  c.op = stringCap("op");
  c.smacs = stringCap("smacs");
  c.rmacs = stringCap("rmacs");
  c.enacs = stringCap("enacs");
  c.acsc = stringCap("acsc");
  c.bel = stringCap("bel");
  c.flash = stringCap("flash");
  c.cuu = rawCap("cuu");
  c.cud = rawCap("cud");
  c.cuf = rawCap("cuf");
  c.cub = rawCap("cub");
  c.hpa = rawCap("hpa");
  c.vpa = rawCap("vpa");
  c.setaf = rawCap("setaf");
  c.setab = rawCap("setab");
  c.setf = rawCap("setf");
  c.setb = rawCap("setb");
  int colours = tigetnum("colors");
  bool canColour = !c.setaf.empty() || !c.setf.empty();
  c.colors = (colours >= 8 && canColour) ? colours : 0;
  int rows = tigetnum("lines");
  int cols = tigetnum("cols");
  c.rowsHint = rows > 0 ? rows : 0;
  c.colsHint = cols > 0 ? cols : 0;
  c.autoWrap = tigetflag("am") > 0;
  c.lateWrap = tigetflag("xenl") > 0;
  if (c.clear.empty()) {
    // Without a clear capability, home and erase-to-end-of-screen do it.
    std::string ed = stringCap("ed");
    std::string home = c.home.empty() ? expandCap(c.cup, 0, 0) : c.home;
    if (!ed.empty()) c.clear = home + ed;
  }
  c.keys = terminfoKeySequences([](const char* capName) { return terminfoString(capName); });
  del_curterm(cur_term);
  caps = std::move(c);
  return true;
}
