#pragma once
// Text a user gave, written back so that nothing in it acts on a terminal: the echo of an answer
// read from a pipe, and an answer quoted in a message.

#include <string>
#include <string_view>

namespace setup {

// `bytes` as they can be shown: a control character as ^I, ^[ or ^?, invalid UTF-8 and the C1
// controls (U+0080 to U+009F) as \xff for each byte; any other UTF-8 as it is.
std::string visibleText(std::string_view bytes);

// No line of the line mode passes this many columns, so that an 80-column terminal never wraps
// one.
inline constexpr std::size_t kLineColumns = 79;

// `text`'s lines, each ended by LF, broken so that none passes `columns` characters: at its last
// blank within them, or where it has none at `columns`.
std::string withinColumns(std::string_view text, std::size_t columns);

// A message's mention of an answer: shown as visibleText, and cut after 40 characters, then "..."
// (also when `more` says the answer went on past `bytes`).
std::string cutAnswer(std::string_view bytes, bool more = false);

// A message's quotation of an answer: as cutAnswer, the shown text between double quotes.
std::string quotedAnswer(std::string_view bytes, bool more = false);

}  // namespace setup
