#include "setup/fields/field_table.h"

#include <algorithm>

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

constexpr std::string_view kPorts[] = {"1", "2"};
constexpr std::string_view kSpeeds[] = {"300", "1200", "2400"};
constexpr std::string_view kAudio[] = {"N", "Y", "T"};
constexpr std::string_view kYesNo[] = {"N", "Y"};

}  // namespace

std::span<const std::string_view> allowedValues(FieldCheck check) {
  switch (check) {
    case FieldCheck::PortNumber:
      return kPorts;
    case FieldCheck::ModemSpeed:
      return kSpeeds;
    case FieldCheck::AudioSwitch:
      return kAudio;
    case FieldCheck::YesNo:
      return kYesNo;
    case FieldCheck::None:
    case FieldCheck::AtLeast7:
    case FieldCheck::AtLeast12:
      break;
  }
  return {};
}

int fewestCharacters(FieldCheck check) {
  switch (check) {
    case FieldCheck::AtLeast7:
      return 7;
    case FieldCheck::AtLeast12:
      return 12;
    default:
      return 0;
  }
}

std::optional<std::string> acceptedValue(const FieldSpec& field, const std::string& text) {
  // The modem speed alone is trimmed at both ends.
  const std::string value = field.check == FieldCheck::ModemSpeed ? trimBlanks(text) : text;
  if (value.size() < static_cast<std::size_t>(fewestCharacters(field.check))) return std::nullopt;
  const std::span<const std::string_view> allowed = allowedValues(field.check);
  if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), value) == allowed.end())
    return std::nullopt;
  return value;
}

std::optional<std::string> valueOnEnter(const FieldSpec& field, const std::string& stored) {
  return acceptedValue(field, withoutTrailingBlanks(stored));
}

std::string_view bandText(std::string_view value, int width) {
  return value.substr(0, static_cast<std::size_t>(width));
}

}  // namespace setup
