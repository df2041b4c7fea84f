#include "console/terminal/terminal_probe.h"

namespace console {

bool probeIsHarmless(std::string_view term, std::string_view cup, std::string_view sc,
                     std::string_view rc) {
  if (!cup.starts_with("\033[")) return false;
  if (rc == "\033[u" || sc == "\033[s") return false;
  // Consoles that restore the cursor on CSI u whatever their entry names: the Linux console,
  // SCO's and the BSDs' (cons25), and the PC ANSI drivers.
  static constexpr std::string_view kScoStyle[] = {"linux", "sco", "cons", "pcansi", "ansi"};
  for (std::string_view name : kScoStyle) {
    if (term.starts_with(name)) return false;
  }
  return true;
}

bool isXtermItself(std::string_view version) {
  return version.starts_with("XTerm(");
}

}  // namespace console
