#include "setup/lines/line_dialogue.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "setup/fields/field_names.h"
#include "setup/fields/field_refusal.h"
#include "setup/fields/field_rule.h"
#include "setup/fields/field_table.h"
#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"
#include "setup/lines/case_blind.h"
#include "setup/lines/field_choice.h"
#include "setup/lines/visible_text.h"

namespace setup {

namespace {

constexpr std::size_t kColumns = kLineColumns;
// A value shown is cut after this many characters.
constexpr std::size_t kLongest = 40;

constexpr std::array<std::string_view, 5> kCommands = {"go", "list", "help", "save", "quit"};

// A value as a prompt and .list show it, in at most `room` characters where it must be cut: as
// the form shows it, bare; between double quotes where a blank at either end would go unseen or
// it reads as the word "empty"; "empty" for none; a long one by its first characters and "...".
std::string shown(std::string_view value, std::size_t room = kLongest + 5) {
  if (value.empty()) return "empty";
  const bool quoted = value.front() == ' ' || value.back() == ' ' || sameLetters(value, "empty");
  const std::size_t quotes = quoted ? 2 : 0;
  std::size_t keep = value.size();
  if (keep > kLongest || keep + quotes > room) {
    keep = std::min(kLongest, room > quotes + 4 ? room - quotes - 3 : 1);
  }
  std::string text = quoted ? "\"" : "";
  text += valueAsShown(value.substr(0, keep));
  if (quoted) text += '"';
  if (keep < value.size()) text += "...";
  return text;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

std::string_view withoutBlanksAround(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// How many letters must change (be put in, taken out, replaced, or swapped with the next) to
// make `a` into `b`, letter case aside.
std::size_t lettersApart(std::string_view a, std::string_view b) {
  const auto same = [&](std::size_t i, std::size_t j) { return lower(a[i]) == lower(b[j]); };
  // d[i][j]: the changes from the first i letters of `a` to the first j of `b`.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The one command nearest `word` within two letters' change, or none. A change may not replace
// a whole command: "x" is not "go" mistyped.
std::optional<std::string_view> nearestCommand(std::string_view word) {
  constexpr std::size_t kMostApart = 2;
  std::optional<std::string_view> nearest;
  std::size_t best = kMostApart + 1;
  bool tied = false;
  for (std::string_view command : kCommands) {
    const std::size_t apart = lettersApart(word, command);
    if (apart >= command.size()) continue;
    if (apart < best) {
      best = apart;
      nearest = command;
      tied = false;
    } else if (apart == best) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return nearest;
}

int fieldsChanged(const ConfigRecord& before, const ConfigRecord& after) {
  int changed = 0;
  for (int n = 1; n <= kFieldCount; ++n)
    if (before.line(fieldSpec(n).line) != after.line(fieldSpec(n).line)) ++changed;
  return changed;
}

}  // namespace

LineDialogue::LineDialogue(std::string file, const ConfigRecord& loaded, bool bell)
    : file_(std::move(file)), loaded_(loaded), record_(loaded), bell_(bell) {}

std::string LineDialogue::opening() const {
  return withinColumns("Editing " + file_ + ": " + std::to_string(kFieldCount) +
                           " fields.\n"
                           "Enter keeps a value; .go NAME jumps.\n"
                           ".save writes the file; ? helps.\n",
                       kColumns);
}

std::string LineDialogue::prompt() const {
  std::string text = std::to_string(field_) + " ";
  text += again_ ? "again" : fieldCaption(fieldSpec(field_));
  text += ", ";
  // The value takes what room the line leaves, ": " and all.
  const std::size_t room = kColumns > text.size() + 2 ? kColumns - text.size() - 2 : 0;
  return text + shown(record_.line(fieldSpec(field_).line), room) + ": ";
}

DialogueStep LineDialogue::answer(const AnswerLine& line) {
  again_ = false;
  DialogueStep step = reply(line);
  step.text = withinColumns(step.text, kColumns);
  return step;
}

DialogueStep LineDialogue::reply(const AnswerLine& line) {
  const FieldSpec& field = fieldSpec(field_);
  if (line.blank()) {
    const std::string& stored = record_.line(field.line);
    std::optional<std::string> value = valueOnEnter(field, stored);
    if (!value) return offer({false, {}, refusalOf(field, withoutTrailingBlanks(stored))}, {});
    return offer({true, std::move(*value), {}}, {});
  }
  const std::string& head = line.head();
  // Arrows, Esc and the like: what the form's keys send, which here would only be refused.
  if (head.find('\x1b') != std::string::npos) {
    return {"The form's keys do nothing here: < goes back, .save writes.\n"};
  }
  if (head[0] == '=') return offer(line.typed(field, 1), std::string_view(head).substr(1));
  // A command is short: a line past the head is a value, or an unknown command.
  const std::string text = withoutTrailingBlanks(head) + (line.longer() ? "..." : "");
  if (text == "<") {
    field_ = field_ == 1 ? kFieldCount : field_ - 1;
    return {};
  }
  if (text == "?") return {help()};
  if (head[0] == '.' && head.size() > 1 && isLetter(head[1])) return command(text);
  return offer(line.typed(field), head);
}

DialogueStep LineDialogue::command(const std::string& line) {
  const std::size_t blank = std::min(line.find(' '), line.size());
  const std::string_view word = std::string_view(line).substr(1, blank - 1);
  const std::string_view argument = withoutBlanksAround(std::string_view(line).substr(blank));
  if (sameLetters(word, "go")) {
    const FieldChoice choice = chooseField(argument);
    if (choice.field == 0) return {choice.why + "\n"};
    field_ = choice.field;
    return {};
  }
  if (argument.empty()) {
    if (sameLetters(word, "list")) return {list()};
    if (sameLetters(word, "help")) return {help()};
    if (sameLetters(word, "save")) return {{}, DialogueStep::Next::kSave};
    if (sameLetters(word, "quit"))
      return {"Not saved; " + file_ + " is as it was.\n", DialogueStep::Next::kQuit};
  }
  const std::string unknown = "Unknown command " + cutAnswer(line) + "; ";
  if (const std::optional<std::string_view> meant = nearestCommand(word))
    return {unknown + "did you mean ." + std::string(*meant) + "?\n"};
  return {unknown + "? lists them.\n"};
}

DialogueStep LineDialogue::offer(const TypedValue& typed, std::string_view asTyped) {
  if (!typed.accepted) {
    again_ = true;
    return {std::string(bell_ ? "\a" : "") + "Refused: " + typed.why + "\n"};
  }
  fieldValue(record_, field_) = typed.value;
  std::string text;
  // Capitals, blanks dropped: what the ear cannot tell from the echo of the answer.
  if (!asTyped.empty() && valueAsShown(typed.value) != asTyped)
    text = "Stored as " + shown(typed.value) + ".\n";
  if (field_ < kFieldCount) {
    ++field_;
    return {text};
  }
  field_ = 1;
  return {text + "Field " + std::to_string(kFieldCount) + " was the last; back to 1.\n" +
          ".save writes " + file_ + " and ends.\n"};
}

std::string LineDialogue::saved() const {
  const int changed = fieldsChanged(loaded_, record_);
  std::string what = "nothing changed";
  if (changed > 0)
    what = std::to_string(changed) + (changed == 1 ? " field" : " fields") + " changed";
  return withinColumns("Saved " + file_ + ": " + what + ".\n", kColumns);
}

std::string LineDialogue::help() const {
  return fieldRule(field_) +
         "\n"
         "Answer with the new value, or:\n"
         "  Enter      keep the value shown\n"
         "  =TEXT      TEXT stored, even a command\n"
         "  =          empty the field\n"
         "  <          back to the previous field\n"
         "  .go NAME   to a field: number or word\n"
         "  .list      all eleven values\n"
         "  .save      write " +
         file_ +
         " and end\n"
         "  .quit      end without writing\n"
         "  ?          this help\n";
}

std::string LineDialogue::list() const {
  std::string text;
  for (int n = 1; n <= kFieldCount; ++n) {
    const std::string& now = record_.line(fieldSpec(n).line);
    const std::string& before = loaded_.line(fieldSpec(n).line);
    text += std::to_string(n) + " " + std::string(fieldCaption(fieldSpec(n))) + ", " + shown(now);
    if (now != before) text += ", was " + shown(before);
    text += "\n";
  }
  return text;
}

}  // namespace setup
