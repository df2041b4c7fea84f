#include "setup/fields/field_refusal.h"

#include "setup/fields/field_rule.h"
#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"

namespace setup {

namespace {

std::string whatIsWanted(FieldCheck check) {
  if (const auto allowed = allowedValues(check); !allowed.empty())
    return "is not " + wordList(allowed, "or");
  if (const int fewest = fewestCharacters(check); fewest > 0)
    return "is shorter than " + std::to_string(fewest) + " characters";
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
