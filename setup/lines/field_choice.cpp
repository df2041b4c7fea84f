#include "setup/lines/field_choice.h"

#include <vector>

#include "setup/fields/field_names.h"
#include "setup/fields/field_table.h"
#include "setup/lines/case_blind.h"
#include "setup/lines/visible_text.h"

namespace setup {

namespace {

constexpr const char* kWhatToGive = "a field number from 1 to 11 or a word of a field's name";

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
  return {0, "No field is called " + quotedAnswer(name) + "; give a number from 1 to 11 or a " +
                 "word of a field's name."};
}

}  // namespace

FieldChoice chooseField(std::string_view name) {
  if (name.empty()) return {0, std::string(".go needs ") + kWhatToGive + "."};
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
  std::string why = quotedAnswer(name) + " fits " + std::to_string(fits.size()) + " fields: ";
  for (std::size_t i = 0; i < fits.size(); ++i)
    why += (i > 0 ? "; " : "") + fieldTitle(fieldSpec(fits[i]));
  return {0, why};
}

}  // namespace setup
