#include "setup/lines/answer_line.h"

#include <limits>

namespace setup {

namespace {

// A field that takes every text the code page can store, however long: what typedValue refuses
// for it is a character no field takes.
constexpr FieldSpec kAnyText{"", 0, std::numeric_limits<int>::max(), 0, FieldCheck::None};

bool blanksOnly(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void AnswerLine::add(std::string_view piece) {
  if (!longer_ && head_.size() < kHeadBytes) {
    head_.append(piece);
    return;
  }
  longer_ = longer_ || !piece.empty();
  restBlank_ = restBlank_ && blanksOnly(piece);
  if (restRefusal_.empty()) {
    TypedValue rest = typedValue(kAnyText, piece);
    if (!rest.accepted) restRefusal_ = std::move(rest.why);
  }
}

bool AnswerLine::blank() const {
  return restBlank_ && blanksOnly(head_);
}

TypedValue AnswerLine::typed(const FieldSpec& field, std::size_t skip) const {
  const std::string_view value = std::string_view(head_).substr(skip);
  if (!longer_ || restBlank_) return typedValue(field, value);  // trailing blanks go anyway
  // The characters are judged in order, the first refused one giving the reason: the head's
  // before the rest's.
  if (!typedValue(kAnyText, value).accepted || restRefusal_.empty()) {
    // A non-blank past the head leaves the text wider than the field, quoted by its head.
    return typedValue(field, std::string(value) + "X");
  }
  return {false, {}, restRefusal_};
}

}  // namespace setup
