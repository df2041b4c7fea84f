#pragma once
// The form as a dialogue of lines: one prompt per field, each answer taken as --set takes a value
// and checked as the form checks it, commands for moving, listing, saving and quitting. Nothing
// here reads or writes: it is given each answer and gives back the text to show.

#include <string>
#include <string_view>

#include "setup/config/config_record.h"
#include "setup/lines/answer_line.h"

namespace setup {

struct DialogueStep {
  enum class Next {
    kAsk,   // show prompt() and read the next answer
    kSave,  // save record() and end
    kQuit,  // end without saving; `text` says so
  };
  std::string text;  // for standard output, each line with its newline
  Next next = Next::kAsk;
};

class LineDialogue {
 public:
  // `file`: the file's name as given; `loaded`: its values; `bell`: a refusal starts with BEL.
  LineDialogue(std::string file, const ConfigRecord& loaded, bool bell);

  // The first lines: what is edited, and how.
  std::string opening() const;
  // The open field's prompt, ending in ": " with no newline: "5 Modem Speed (300 or 2400) baud,
  // 2400: ", or after a refusal "5 again, 2400: ".
  std::string prompt() const;
  DialogueStep answer(const AnswerLine& line);

  // After the save: what it changed against what was loaded.
  std::string saved() const;
  int field() const { return field_; }
  const ConfigRecord& record() const { return record_; }

 private:
  DialogueStep reply(const AnswerLine& line);
  DialogueStep command(const std::string& line);
  // `asTyped`: the answer as given, to tell where what is stored differs; empty for Enter.
  DialogueStep offer(const TypedValue& typed, std::string_view asTyped);
  std::string help() const;
  std::string list() const;

  std::string file_;
  ConfigRecord loaded_;
  ConfigRecord record_;
  bool bell_;
  int field_ = 1;
  bool again_ = false;  // the last answer was refused: the prompt is the short one
};

}  // namespace setup
