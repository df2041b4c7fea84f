#pragma once
// The text rules the form's editor and the scripts share, so a value typed in either comes out
// the same.

#include <string>

namespace setup {

// What a visit gives back for `text` left as it was: the text without its trailing blanks. A
// stored value passed over with Enter comes back so, whole even where its band shows less.
std::string withoutTrailingBlanks(std::string text);

// Every character from "a" to "z" upper-cased, as the editor takes a typed key; scan codes
// follow a NUL and are no letters, so a key never turns into a named key.
std::string upperCased(std::string text);

}  // namespace setup
