#pragma once
// The form as a dialogue of lines: one prompt per field, each answer taken as --set takes a value
// and checked as the form checks it, commands for moving, listing, saving and quitting. Nothing
// here reads or writes: it is given each answer and gives back the text to show.

#include <string>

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

  // The first line: what is edited, and how.
  std::string opening() const;
  // The open field's prompt, ending in ": " with no newline.
  std::string prompt() const;
  DialogueStep answer(const AnswerLine& line);

  std::string saved() const { return "Saved " + file_ + ".\n"; }
  int field() const { return field_; }
  const ConfigRecord& record() const { return record_; }

 private:
  DialogueStep command(const std::string& line);
  DialogueStep offer(const TypedValue& typed);
  std::string help() const;
  std::string list() const;

  std::string file_;
  ConfigRecord loaded_;
  ConfigRecord record_;
  bool bell_;
  int field_ = 1;
};

}  // namespace setup
