#include "setup/fields/field_rule.h"

namespace setup {

std::string wordList(std::span<const std::string_view> values, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i + 1 == values.size() && i > 0) {
      text += " ";
      text += last;
      text += " ";
    } else if (i > 0) {
      text += ", ";
    }
    text += values[i];
  }
  return text;
}

std::string fieldRule(int n) {
  const FieldSpec& field = fieldSpec(n);
  std::string rule = "Field " + std::to_string(n) + " takes ";
  const std::string width = std::to_string(field.width) + " characters";
  if (const auto allowed = allowedValues(field.check); !allowed.empty()) {
    rule += wordList(allowed, "or");
  } else if (const int fewest = fewestCharacters(field.check); fewest > 0) {
    rule += std::to_string(fewest) + " to " + width;
  } else {
    rule += "up to " + width + ", or none";
  }
  return rule + ".";
}

}  // namespace setup
