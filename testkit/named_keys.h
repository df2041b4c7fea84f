#pragma once
// The keys the tests press by name, as the PC keyboard gives them: written out here from the PC's
// codes, not taken from the program's own, so that a wrong code there shows in the tests. And
// small helpers to build key scripts.

#include <initializer_list>
#include <string>
#include <vector>

#include "console/keys.h"

namespace testkit::keys {

// NUL and the scan code, for a key that gives no character.
inline console::KeyString pcScan(unsigned char code) {
  return console::KeyString{'\0', static_cast<char>(code)};
}

inline const console::KeyString esc = "\x1b";
inline const console::KeyString enter = "\r";
inline const console::KeyString tab = "\t";
inline const console::KeyString backspace = "\b";
inline const console::KeyString shiftTab = pcScan(15);
inline const console::KeyString up = pcScan(72);
inline const console::KeyString down = pcScan(80);
inline const console::KeyString left = pcScan(75);
inline const console::KeyString right = pcScan(77);
inline const console::KeyString home = pcScan(71);
inline const console::KeyString end = pcScan(79);
inline const console::KeyString del = pcScan(83);
inline const console::KeyString f1 = pcScan(59);

// One key per character of `text`.
inline std::vector<console::KeyString> typed(const std::string& text) {
  std::vector<console::KeyString> out;
  for (char c : text) out.push_back(console::KeyString(1, c));
  return out;
}
// n times `k`.
inline std::vector<console::KeyString> times(int n, const console::KeyString& k) {
  return std::vector<console::KeyString>(static_cast<std::size_t>(n), k);
}
// Concatenates key lists: cat(typed("12"), {enter}).
inline std::vector<console::KeyString> cat(
    std::initializer_list<std::vector<console::KeyString>> parts) {
  std::vector<console::KeyString> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace testkit::keys
