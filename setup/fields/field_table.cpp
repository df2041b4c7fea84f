#include "setup/fields/field_table.h"

#include "setup/fields/text_rules.h"

namespace setup {

const std::array<FieldSpec, kFieldCount> kFields = {{
    {"Primary Telco Number...............", 3, 25, 1, FieldCheck::AtLeast7},
    {"Secondary Telco Number.............", 5, 25, 2, FieldCheck::None},
    {"Tertiary Telco Number..............", 7, 25, 3, FieldCheck::None},
    {"Modem Port (1 or 2)................", 9, 1, 4, FieldCheck::PortNumber},
    {"Modem Speed (300 or 2400) baud.....", 11, 4, 5, FieldCheck::ModemSpeed},
    {"Audio Monitor (Y/N)................", 13, 1, 6, FieldCheck::AudioSwitch},
    {"Video Call Progress Monitor (Y/N)..", 15, 1, 7, FieldCheck::YesNo},
    {"Terminal ID........................", 17, 15, 8, FieldCheck::AtLeast12},
    {"Display Transactions (Y/N).........", 19, 1, 9, FieldCheck::YesNo},
    {"Inquiry File Pathname..............", 21, 25, 10, FieldCheck::None},
    {"Response File Pathname.............", 23, 25, 11, FieldCheck::None},
}};

namespace {

std::string trimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isOneOf(const std::string& text, std::initializer_list<std::string_view> allowed) {
  for (std::string_view a : allowed)
    if (text == a) return true;
  return false;
}

}  // namespace

std::optional<std::string> acceptedValue(const FieldSpec& field, const std::string& text) {
  bool ok = true;
  std::string value = text;
  switch (field.check) {
    case FieldCheck::None:
      break;
    case FieldCheck::AtLeast7:
      ok = text.size() >= 7;
      break;
    case FieldCheck::AtLeast12:
      ok = text.size() >= 12;
      break;
    case FieldCheck::PortNumber:
      ok = isOneOf(text, {"1", "2"});
      break;
    case FieldCheck::ModemSpeed:
      value = trimBlanks(text);
      ok = isOneOf(value, {"300", "1200", "2400"});
      break;
    case FieldCheck::AudioSwitch:
      ok = isOneOf(text, {"N", "Y", "T"});
      break;
    case FieldCheck::YesNo:
      ok = isOneOf(text, {"N", "Y"});
      break;
  }
  if (!ok) return std::nullopt;
  return value;
}

std::optional<std::string> valueOnEnter(const FieldSpec& field, const std::string& stored) {
  return acceptedValue(field, withoutTrailingBlanks(stored));
}

std::string_view bandText(std::string_view value, int width) {
  return value.substr(0, static_cast<std::size_t>(width));
}

}  // namespace setup
