#pragma once
// Asking the terminal, once the form is up, what its terminfo entry cannot say: whether it speaks
// the keyboard protocol in which a lone Esc is a sequence of its own (so Esc needs no wait), and
// whether it is xterm itself, which sends Alt with a letter as an accented letter unless told to
// send ESC and the letter. The answers come back among the keys (key_decoder.h).

#include <string_view>

namespace console {

// The protocol's keyboard flags, the terminal's name and version, and the primary device
// attributes, which every ANSI terminal answers, last: once their answer is in, so is every
// other. A terminal that knows none of them shows nothing.
inline constexpr std::string_view kProbe = "\033[?u\033[>0q\033[c";
// Pushes the protocol's flag 1, "disambiguate escape codes", and pops it again.
inline constexpr std::string_view kKeyboardProtocolOn = "\033[>1u";
inline constexpr std::string_view kKeyboardProtocolOff = "\033[<u";
// xterm's Meta-sends-Escape mode: saved and set, then restored as it was.
inline constexpr std::string_view kMetaSendsEscapeOn = "\033[?1036s\033[?1036h";
inline constexpr std::string_view kMetaSendsEscapeOff = "\033[?1036r";

// Whether the probe is harmless on terminal type `term` with these capabilities: ANSI cursor
// addressing (`cup`), and not a console of the SCO kind, which takes CSI ... u as "restore the
// cursor" (its `rc` says so, or it is one of those consoles by name, such as the Linux console).
bool probeIsHarmless(std::string_view term, std::string_view cup, std::string_view sc,
                     std::string_view rc);

// Whether a version answer comes from xterm itself, as "XTerm(379)"; other emulators give their
// own names, whatever their TERM says.
bool isXtermItself(std::string_view version);

}  // namespace console
