#include "setup/fields/field_refusal.h"

#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"

namespace setup {

namespace {

const char* whatIsWanted(FieldCheck check) {
  switch (check) {
    case FieldCheck::AtLeast7:
      return "is shorter than 7 characters";
    case FieldCheck::AtLeast12:
      return "is shorter than 12 characters";
    case FieldCheck::PortNumber:
      return "is not 1 or 2";
    case FieldCheck::ModemSpeed:
      return "is not 300, 1200 or 2400";
    case FieldCheck::AudioSwitch:
      return "is not N, Y or T";
    case FieldCheck::YesNo:
      return "is not N or Y";
    case FieldCheck::None:
      break;
  }
  return "is refused";
}

}  // namespace

std::string refusalOf(const FieldSpec& field, const std::string& text) {
  std::string why = quotedValue(text) + " " + whatIsWanted(field.check);
  // Letters from the file keep their case: a lower-case "y" passes only once typed over.
  if (acceptedValue(field, upperCased(text))) why += " (capital letters only)";
  return why;
}

}  // namespace setup
