#pragma once
// What a field takes, said before any refusal: its check and its width in one sentence, worded
// from the field table so that the rule and the check never part.

#include <span>
#include <string>
#include <string_view>

#include "setup/fields/field_table.h"

namespace setup {

// The texts in a sentence, `last` (such as "or") before the last one: "300, 1200 or 2400",
// "1 or 2", "4, 5 and 6"; one text alone as it is.
std::string wordList(std::span<const std::string_view> values, std::string_view last);

// Field n's rule: "Field 5 takes 300, 1200 or 2400.", "Field 1 takes 7 to 25 characters.",
// "Field 2 takes up to 25 characters, or none."
std::string fieldRule(int n);

}  // namespace setup
