#include "setup/lines/line_dialogue.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "setup/fields/field_names.h"
#include "setup/fields/field_refusal.h"
#include "setup/fields/field_table.h"
#include "setup/fields/text_rules.h"
#include "setup/fields/value_text.h"
#include "setup/lines/case_blind.h"
#include "setup/lines/field_choice.h"
#include "setup/lines/visible_text.h"

namespace setup {

namespace {

// "Field 4, Modem Port (1 or 2)".
std::string title(int field) {
  std::string t = fieldTitle(fieldSpec(field));
  t[0] = 'F';
  return t;
}

// A value as the form shows it, between double quotes; "empty" for none.
std::string shown(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  if (value.empty()) return "empty";
  std::string text(1, '"');
  text += valueAsShown(value.substr(0, kLongest));
  text += value.size() > kLongest ? "\"..." : "\"";
  return text;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string_view withoutBlanksAround(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

LineDialogue::LineDialogue(std::string file, const ConfigRecord& loaded, bool bell)
    : file_(std::move(file)), loaded_(loaded), record_(loaded), bell_(bell) {}

std::string LineDialogue::opening() const {
  return "Editing " + file_ + ": " + std::to_string(kFieldCount) +
         " fields. Enter keeps a value, .save writes the file, ? lists the commands.\n";
}

std::string LineDialogue::prompt() const {
  return title(field_) + ", now " + shown(record_.line(fieldSpec(field_).line)) + ": ";
}

DialogueStep LineDialogue::answer(const AnswerLine& line) {
  const FieldSpec& field = fieldSpec(field_);
  if (line.blank()) {
    const std::string& stored = record_.line(field.line);
    std::optional<std::string> value = valueOnEnter(field, stored);
    if (!value) return offer({false, {}, refusalOf(field, withoutTrailingBlanks(stored))});
    return offer({true, std::move(*value), {}});
  }
  const std::string& head = line.head();
  if (head[0] == '=') return offer(line.typed(field, 1));
  // A command is short: a line past the head is a value, or an unknown command.
  const std::string text = withoutTrailingBlanks(head) + (line.longer() ? "..." : "");
  if (text == "<") {
    field_ = field_ == 1 ? kFieldCount : field_ - 1;
    return {};
  }
  if (text == "?") return {help()};
  if (head[0] == '.' && head.size() > 1 && isLetter(head[1])) return command(text);
  return offer(line.typed(field));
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
  return {"Unknown command " + quotedAnswer(line) +
          ": ? lists the commands; =" + visibleText(line) + " stores it as the value.\n"};
}

DialogueStep LineDialogue::offer(const TypedValue& typed) {
  if (!typed.accepted) return {std::string(bell_ ? "\a" : "") + "Refused: " + typed.why + "\n"};
  fieldValue(record_, field_) = typed.value;
  if (field_ < kFieldCount) {
    ++field_;
    return {};
  }
  field_ = 1;
  return {"Field " + std::to_string(kFieldCount) + " was the last; back to field 1. .save writes " +
          file_ + " and ends.\n"};
}

std::string LineDialogue::help() const {
  return "Answer with the field's new value, typed as in the form, or with:\n"
         "  (Enter)     keep the value shown and go on\n"
         "  =TEXT       TEXT as the value even where it reads as a command; = alone empties the "
         "field\n"
         "  <           back to the previous field; nothing is stored\n"
         "  .go FIELD   to that field: its number, or a word of its name such as .go speed\n"
         "  .list       all eleven values\n"
         "  .save       write " +
         file_ + " and end\n  .quit       end without writing " + file_ +
         "\n"
         "  ?           this help\n";
}

std::string LineDialogue::list() const {
  std::string text;
  for (int n = 1; n <= kFieldCount; ++n) {
    const std::string& now = record_.line(fieldSpec(n).line);
    const std::string& before = loaded_.line(fieldSpec(n).line);
    text += title(n) + ": " + shown(now);
    if (now != before) text += " (changed from " + shown(before) + ")";
    text += "\n";
  }
  return text;
}

}  // namespace setup
