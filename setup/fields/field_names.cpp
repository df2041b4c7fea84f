#include "setup/fields/field_names.h"

namespace setup {

std::optional<int> lineOfName(std::string_view name) {
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n)
    if (kLineNames[n - 1] == name) return n;
  return std::nullopt;
}

const FieldSpec* fieldOfLine(int line) {
  for (const FieldSpec& f : kFields)
    if (f.line == line) return &f;
  return nullptr;
}

std::string lineNameList(int lastLine) {
  std::string list;
  for (int n = 1; n <= lastLine; ++n) {
    if (n > 1) list += ", ";
    list += kLineNames[n - 1];
  }
  return list;
}

std::string_view fieldCaption(const FieldSpec& field) {
  const std::string_view label = field.label;
  return label.substr(0, label.find_last_not_of('.') + 1);
}

std::string fieldTitle(const FieldSpec& field) {
  const auto number = &field - kFields.data() + 1;
  return "field " + std::to_string(number) + ", " + std::string(fieldCaption(field));
}

}  // namespace setup
