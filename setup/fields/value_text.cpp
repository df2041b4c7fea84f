#include "setup/fields/value_text.h"

#include <cstdint>

#include "charset/cp437.h"
#include "charset/utf8.h"

namespace setup {

std::string valueAsShown(std::string_view value) {
  std::string text;
  text.reserve(value.size());
  for (char c : value)
    charset::appendUtf8(text, charset::cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return text;
}

std::string valueAsJson(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : value) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 32 || code == 127) {
      json += "\\u00";
      json += kHex[code >> 4];
      json += kHex[code & 0xF];
    } else if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (code < 128) {
      json += c;
    } else {
      charset::appendUtf8(json, charset::cp437ToUnicode(code));
    }
  }
  return json + "\"";
}

std::string textAsJson(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  while (!utf8.empty()) {
    const auto code = static_cast<std::uint8_t>(utf8.front());
    if (code < 128) {
      if (code < 32 || code == 127) {
        json += "\\u00";
        json += kHex[code >> 4];
        json += kHex[code & 0xF];
      } else {
        if (code == '"' || code == '\\') json += '\\';
        json += static_cast<char>(code);
      }
      utf8.remove_prefix(1);
      continue;
    }
    const charset::Utf8Char c = charset::decodeUtf8(utf8);
    if (c.status == charset::Utf8Status::kValid) {
      json.append(utf8.substr(0, c.length));
    } else {
      charset::appendUtf8(json, U'\uFFFD');
    }
    utf8.remove_prefix(c.length > 0 ? c.length : 1);
  }
  return json + "\"";
}

std::string quotedValue(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  if (value.size() <= kLongest) return valueAsJson(value);
  return valueAsJson(value.substr(0, kLongest)) + "...";
}

}  // namespace setup
