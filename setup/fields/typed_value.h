#pragma once
// A value typed outside the form (on the command line, at a line-mode prompt), taken as the form
// takes typed text: UTF-8 mapped to code page 437, letters as capitals, trailing blanks removed,
// within the field's band, and then the field's check (which trims the modem speed at both ends).

#include <string>
#include <string_view>

#include "setup/fields/field_table.h"

namespace setup {

struct TypedValue {
  bool accepted = false;
  std::string value;  // accepted: the bytes to store
  std::string why;    // refused: why, in plain words ("\"3\" is not 1 or 2")
};

TypedValue typedValue(const FieldSpec& field, std::string_view utf8);

}  // namespace setup
