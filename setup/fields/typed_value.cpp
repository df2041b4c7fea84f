#include "setup/fields/typed_value.h"

#include <cstdio>

#include "charset/cp437.h"
#include "charset/typed_code.h"
#include "charset/utf8.h"
#include "setup/fields/field_refusal.h"
#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"

namespace setup {

namespace {

std::string codePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

TypedValue refused(std::string why) {
  return {false, {}, std::move(why)};
}

}  // namespace

TypedValue typedValue(const FieldSpec& field, std::string_view utf8) {
  std::string bytes;
  for (std::string_view rest = utf8; !rest.empty();) {
    const charset::Utf8Char u = charset::decodeUtf8(rest);
    if (u.status != charset::Utf8Status::kValid) return refused("the value is not valid UTF-8");
    rest.remove_prefix(u.length);
    std::string shown;
    charset::appendUtf8(shown, u.c);
    // The form takes no control character from the keyboard as text, nor the PC glyph of one: a
    // CR or LF stored in a value would split its line in the file.
    if (u.c < 0x20 || u.c == 0x7F || (u.c >= 0x80 && u.c < 0xA0)) {
      return refused("the value holds the control character " + codePoint(u.c));
    }
    // Otherwise what the form takes typed; the reason told apart for the message.
    const int code = charset::typedCode(u.c);
    if (code < 0 && charset::unicodeToCp437(u.c) < 0) {
      return refused("the value holds '" + shown + "' (" + codePoint(u.c) +
                     "), which code page 437 lacks");
    }
    if (code < 0) {
      return refused("the value holds '" + shown + "' (" + codePoint(u.c) +
                     "), the PC's glyph for a control character");
    }
    bytes += static_cast<char>(code);
  }
  const std::string text = withoutTrailingBlanks(upperCased(bytes));
  if (text.size() > static_cast<std::size_t>(field.width)) {
    return refused(quotedValue(text) + " is wider than the field (" + std::to_string(field.width) +
                   (field.width == 1 ? " character)" : " characters)"));
  }
  std::optional<std::string> value = acceptedValue(field, text);
  if (!value) return refused(refusalOf(field, text));
  return {true, std::move(*value), {}};
}

}  // namespace setup
