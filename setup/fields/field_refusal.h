#pragma once
// Why a field's check refuses a text, in the plain words a script's user reads.

#include <string>

#include "setup/fields/field_table.h"

namespace setup {

// For a text `field`'s check refuses: the quoted text and what it lacks, such as
// "\"3\" is not 1 or 2" or "\"55512\" is shorter than 7 characters".
std::string refusalOf(const FieldSpec& field, const std::string& text);

}  // namespace setup
