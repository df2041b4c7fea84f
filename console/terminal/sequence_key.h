#pragma once
// The PC key a terminal's control sequence stands for: ESC [ or ESC O, its parameter bytes and
// its final byte, in the forms of xterm, rxvt, the Linux console and the keyboard protocol
// (CSI code ; modifiers u), with their modifiers as the PC gives them.

#include <string_view>

#include "console/keys.h"

namespace console {

// The key of a complete sequence introduced by `intro` ('[' or 'O'); key::unknown() for one no
// PC key sends.
KeyString sequenceKey(char intro, std::string_view params, unsigned char final);

}  // namespace console
