#pragma once
// The field `.go FIELD` names: a number from 1 to 11, a script's name for it (response-path) or
// a word of its caption (speed, terminal), in any letter case.

#include <string>
#include <string_view>

namespace setup {

struct FieldChoice {
  int field = 0;    // 1..11, or 0 when `why` says what is wrong
  std::string why;  // a full sentence
};

// `name` as typed after ".go", blanks around it removed.
FieldChoice chooseField(std::string_view name);

}  // namespace setup
