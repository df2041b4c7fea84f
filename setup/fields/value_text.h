#pragma once
// A stored value (bytes of code page 437) as text for a script: the glyphs the form shows, in
// UTF-8, or a JSON string from which every byte can be recovered.

#include <string>
#include <string_view>

namespace setup {

// Each byte as the glyph its cell shows on the form (a control byte too: 3 is U+2665), in UTF-8.
std::string valueAsShown(std::string_view value);

// The value as a JSON string, quotes included: code page 437 mapped to Unicode, except the bytes
// below 32 and 127, written as \u00XX escapes so that they read back as the same bytes.
std::string valueAsJson(std::string_view value);

// The value as a message quotes it: as valueAsJson, a long value cut after 40 bytes and followed
// by "...", so that a finding stays one short line.
std::string quotedValue(std::string_view value);

// Text that is already UTF-8 (a path, a finding) as a JSON string: '"', '\\', the bytes below 32
// and 127 escaped, each byte that is not part of valid UTF-8 as U+FFFD.
std::string textAsJson(std::string_view utf8);

}  // namespace setup
