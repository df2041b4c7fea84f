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

// The byte after the first `count` characters of `bytes`, or its end.
std::size_t afterCharacters(std::string_view bytes, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t n = 0; n < count && end < bytes.size(); ++n)
    end += charset::decodeUtf8(bytes.substr(end)).length;
  return end;
}

constexpr std::size_t kLongest = 40;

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

std::string withinColumns(std::string_view text, std::size_t columns) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    for (;;) {
      // The byte where character `columns` + 1 starts, if the line has one.
      const std::size_t end = afterCharacters(line, columns);
      if (end >= line.size()) break;
      const std::size_t blank = line.substr(0, end + 1).find_last_of(' ');
      if (blank != std::string_view::npos && blank > 0) {
        out.append(line.substr(0, blank)).push_back('\n');
        line.remove_prefix(blank + 1);
      } else {
        out.append(line.substr(0, end)).push_back('\n');
        line.remove_prefix(end);
      }
    }
    out.append(line);
    if (lf != std::string_view::npos) out.push_back('\n');
  }
  return out;
}

std::string cutAnswer(std::string_view bytes, bool more) {
  const std::size_t end = afterCharacters(bytes, kLongest);
  return visibleText(bytes.substr(0, end)) + (more || end < bytes.size() ? "..." : "");
}

std::string quotedAnswer(std::string_view bytes, bool more) {
  const std::size_t end = afterCharacters(bytes, kLongest);
  std::string quoted(1, '"');
  quoted += visibleText(bytes.substr(0, end));
  quoted += more || end < bytes.size() ? "\"..." : "\"";
  return quoted;
}

}  // namespace setup
