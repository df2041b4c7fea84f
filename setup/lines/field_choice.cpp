#include "setup/lines/field_choice.h"

#include <string>
#include <vector>

#include "setup/fields/field_names.h"
#include "setup/fields/field_rule.h"
#include "setup/fields/field_table.h"
#include "setup/lines/case_blind.h"
#include "setup/lines/visible_text.h"

namespace setup {

namespace {

// "1 to 11 or a word".
std::string whatToGive() {
  return "1 to " + std::to_string(kFieldCount) + " or a word";
}

bool isAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The caption's words: its runs of letters and digits ("Modem", "Port", "1", "or", "2").
bool captionHasWord(const FieldSpec& field, std::string_view word) {
  const std::string_view label = field.label;
  for (std::size_t at = 0; at < label.size();) {
    if (!isAlnum(label[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < label.size() && isAlnum(label[end])) ++end;
    if (sameLetters(label.substr(at, end - at), word)) return true;
    at = end;
  }
  return false;
}

FieldChoice noSuchField(std::string_view name) {
  return {0, "No field " + quotedAnswer(name) + "; try " + whatToGive() + "."};
}

}  // namespace

FieldChoice chooseField(std::string_view name) {
  if (name.empty()) return {0, ".go needs a field: " + whatToGive() + "."};
  if (name.find_first_not_of("0123456789") == std::string_view::npos) {
    const std::size_t digits = name.find_first_not_of('0');
    const std::string_view number = digits == std::string_view::npos ? "0" : name.substr(digits);
    const int n = number.size() <= 2 ? std::stoi(std::string(number)) : 0;
    if (n >= 1 && n <= kFieldCount) return {n, {}};
    return noSuchField(name);
  }
  for (int n = 1; n <= kFieldCount; ++n)
    if (sameLetters(kLineNames[fieldSpec(n).line - 1], name)) return {n, {}};
  std::vector<int> fits;
  for (int n = 1; n <= kFieldCount; ++n)
    if (captionHasWord(fieldSpec(n), name)) fits.push_back(n);
  if (fits.size() == 1) return {fits.front(), {}};
  if (fits.empty()) return noSuchField(name);
  std::vector<std::string> numbers;
  for (int n : fits) numbers.push_back(std::to_string(n));
  const std::vector<std::string_view> words(numbers.begin(), numbers.end());
  return {0, quotedAnswer(name) + " fits fields " + wordList(words, "and") + "."};
}

}  // namespace setup
