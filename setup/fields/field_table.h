#pragma once
// The form's eleven fields in visiting order: where each stands, which value it edits, and the
// check its text must pass when the operator leaves it forward.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "setup/config/config_record.h"

namespace setup {

// What a field's text must satisfy before it is stored.
enum class FieldCheck {
  None,
  AtLeast7,     // telephone number
  PortNumber,   // "1" or "2"
  ModemSpeed,   // "300", "1200" or "2400" after trimming blanks at both ends
  AudioSwitch,  // "N", "Y" or "T"
  YesNo,        // "N" or "Y"
  AtLeast12,    // terminal identifier
};

struct FieldSpec {
  std::string_view label;  // 35 characters: caption and dots
  int row;
  int width;
  int line;  // the ConfigRecord line it edits
  FieldCheck check;
};

inline constexpr int kFieldCount = ConfigRecord::kFieldCount;
inline constexpr int kFieldColumn = 55;
inline constexpr int kLabelColumn = 20;

// Field n (1..11) is kFields[n - 1].
extern const std::array<FieldSpec, kFieldCount> kFields;

inline const FieldSpec& fieldSpec(int n) {
  return kFields[n - 1];
}
inline std::string& fieldValue(ConfigRecord& record, int n) {
  return record.line(fieldSpec(n).line);
}

// The texts `check` allows, in the order its rule names them; none where it takes any text.
std::span<const std::string_view> allowedValues(FieldCheck check);
// The fewest characters `check` allows (0: no fewest).
int fewestCharacters(FieldCheck check);

// The value to store for `text` left forward in `field`, or nothing when the check rejects it.
std::optional<std::string> acceptedValue(const FieldSpec& field, const std::string& text);

// Enter on `field` left untouched while it holds `stored`: what the band reads back is the value
// without its trailing blanks, and that goes to the check. The form, the line mode and --check
// all take an untouched value so.
std::optional<std::string> valueOnEnter(const FieldSpec& field, const std::string& stored);

// What a band of `width` cells shows of a stored value: its first `width` bytes, each put into
// its cell as it stands.
std::string_view bandText(std::string_view value, int width);

}  // namespace setup
