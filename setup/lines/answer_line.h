#pragma once
// One answer as read, kept in bounded memory however long the line: its first bytes whole, and of
// the rest only what can still change how --set would take the whole line.

#include <cstddef>
#include <string>
#include <string_view>

#include "setup/fields/field_table.h"
#include "setup/fields/typed_value.h"

namespace setup {

class AnswerLine {
 public:
  AnswerLine() = default;
  explicit AnswerLine(std::string_view whole) { add(whole); }

  // The next piece of the line; pieces never split a UTF-8 character.
  void add(std::string_view piece);

  // The first bytes of the line: all of it unless longer() holds, else at least kHeadBytes.
  const std::string& head() const { return head_; }
  bool longer() const { return longer_; }
  // Empty, or blanks only.
  bool blank() const;

  // The line from byte `skip` of the head on, taken as --set takes a value for `field`: the same
  // value or the same reason as typedValue on the whole text.
  TypedValue typed(const FieldSpec& field, std::size_t skip = 0) const;

  // Past this many bytes a value is wider than any field, even in 4-byte characters, and its
  // quotation in a refusal is cut: the rest needs no keeping.
  static constexpr std::size_t kHeadBytes = 1024;

 private:
  std::string head_;
  bool longer_ = false;
  bool restBlank_ = true;    // the bytes past the head are blanks only
  std::string restRefusal_;  // the first character past the head that no field takes, and why
};

}  // namespace setup
