#include "setup/lines/visible_text.h"

#include <cstdint>

#include "charset/utf8.h"

namespace setup {

namespace {

void appendHexBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

}  // namespace

std::string visibleText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::string_view rest = bytes; !rest.empty();) {
    const charset::Utf8Char u = charset::decodeUtf8(rest);
    const std::string_view taken = rest.substr(0, u.length);
    rest.remove_prefix(u.length);
    if (u.status != charset::Utf8Status::kValid || (u.c >= 0x80 && u.c < 0xA0)) {
      appendHexBytes(out, taken);
    } else if (u.c < 0x20 || u.c == 0x7F) {
      out += '^';
      out += static_cast<char>(u.c ^ 0x40);  // ^@ to ^_, and ^? for DEL
    } else {
      out.append(taken);
    }
  }
  return out;
}

std::string quotedAnswer(std::string_view bytes, bool more) {
  constexpr int kLongest = 40;
  std::size_t end = 0;
  for (int n = 0; n < kLongest && end < bytes.size(); ++n)
    end += charset::decodeUtf8(bytes.substr(end)).length;
  more = more || end < bytes.size();
  std::string quoted(1, '"');
  quoted += visibleText(bytes.substr(0, end));
  quoted += more ? "\"..." : "\"";
  return quoted;
}

}  // namespace setup
