#pragma once
// The names scripts use for the thirteen lines of the configuration file, and the captions the
// form shows for the eleven fields.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "setup/config/config_record.h"
#include "setup/fields/field_table.h"

namespace setup {

// Line n (1..13) is kLineNames[n - 1]; lines 12 and 13 are never shown and never set.
inline constexpr std::array<std::string_view, ConfigRecord::kLineCount> kLineNames = {
    "primary-number",
    "secondary-number",
    "tertiary-number",
    "modem-port",
    "modem-speed",
    "audio-monitor",
    "call-progress-monitor",
    "terminal-id",
    "display-transactions",
    "inquiry-path",
    "response-path",
    "line-12",
    "line-13"};

// The line `name` stands for, 1..13.
std::optional<int> lineOfName(std::string_view name);

// The form's field that edits line `line`, or nothing for lines 12 and 13.
const FieldSpec* fieldOfLine(int line);

// The names of lines 1..`lastLine`, separated by ", ".
std::string lineNameList(int lastLine = ConfigRecord::kLineCount);

// A field's caption: its label without the dots, "Modem Port (1 or 2)".
std::string_view fieldCaption(const FieldSpec& field);

// How findings name a field: "field 4, Modem Port (1 or 2)" (its label without the dots).
std::string fieldTitle(const FieldSpec& field);

}  // namespace setup
