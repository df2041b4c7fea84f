#include "console/terminal/key_sequence.h"

namespace console {

KeyString keypadKey(unsigned char final) {
  if (final >= 'p' && final <= 'y') return key::character('0' + (final - 'p'));
  if (final == 'M') return key::character(key::kEnter);
  // The operator keys * + , - . / and the = of some keypads.
  static constexpr std::string_view kFinals = "jklmnoX";
  static constexpr std::string_view kTyped = "*+,-./=";
  std::size_t at = kFinals.find(static_cast<char>(final));
  return at == std::string_view::npos ? KeyString() : key::character(kTyped[at]);
}

bool isKeypadSequence(std::string_view s) {
  return s.size() == 3 && s[0] == '\x1b' && s[1] == 'O' &&
         !keypadKey(static_cast<unsigned char>(s[2])).empty();
}

}  // namespace console
