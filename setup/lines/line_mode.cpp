#include "setup/lines/line_mode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "setup/config/config_lock.h"
#include "setup/config/config_merge.h"
#include "setup/config/failure_text.h"
#include "setup/config/outlet.h"
#include "setup/lines/answer_line.h"
#include "setup/lines/line_dialogue.h"
#include "setup/lines/line_output.h"
#include "setup/lines/line_reader.h"
#include "setup/lines/visible_text.h"
#include "setup/lines/waking_signals.h"

namespace setup {

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kErr = 2;

// The open prompt line ended, then the reason on standard error. After a signal neither waits on
// a reader that has stopped reading.
LineModeEnd endWithout(LineOutput& out, const std::string& file, const char* why, int status,
                       int signal = 0) {
  const std::string message = "setup: " + file + ": " + why + "; nothing written\n";
  if (signal == 0) {
    out.write("\n");
    writeWhole(kErr, message);
  } else {
    writeIfTaken(kOut, "\n");
    writeIfTaken(kErr, message);
  }
  return {status, signal};
}

}  // namespace

LineModeSettings lineModeSettings(std::string file, bool chosenForTerminal) {
  LineModeSettings s;
  s.file = std::move(file);
  const char* term = std::getenv("TERM");
  if (chosenForTerminal && term != nullptr) s.chosenFor = term;
  s.echo = ::isatty(kIn) == 0;
  s.promptAfterStop = !s.echo;
  s.bell = ::isatty(kOut) != 0 && (term == nullptr || std::strcmp(term, "dumb") != 0);
  return s;
}

LineModeEnd runLineMode(const LineModeSettings& settings) {
  const std::string& file = settings.file;
  const ConfigRecord loaded = loadConfigForEditing(file);
  WakingSignals signals({SIGINT, SIGTERM, SIGHUP}, true);
  std::string whyNot;
  if (!signals.start(whyNot)) {
    tell(whyNot);
    return {1};
  }
  WakingSignals continued({SIGCONT}, false);
  if (settings.promptAfterStop && !continued.start(whyNot)) {
    tell(whyNot);
    return {1};
  }
  LineDialogue dialogue(file, loaded, settings.bell);
  LineOutput out(kOut, signals);
  LineReader reader(kIn, signals.wakeFd());
  // Continued after a stop while an answer is awaited: the open prompt again, on a line of its
  // own. A line typed in part before the stop is the terminal's: its line discipline holds it
  // (Ctrl-Z itself drops it, unless NOFLSH is set) and nothing here has read it, so the prompt
  // alone is shown, and what is typed next completes that line.
  reader.whileWaiting(continued.wakeFd(), [&] {
    if (!continued.take()) return;
    std::string again(1, '\n');
    again += dialogue.prompt();
    out.write(again);
  });
  std::string text;
  if (!settings.chosenFor.empty()) {
    text = "Terminal '" + visibleText(settings.chosenFor) +
           "' cannot show the form;\nsetup asks one field per line.\n";
  }
  text += dialogue.opening();
  for (;;) {
    continued.take();  // a stop before the prompt is shown is answered by the prompt itself
    out.write(text + dialogue.prompt());
    AnswerLine line;
    const LineRead read = reader.next([&](std::string_view piece) {
      line.add(piece);
      if (settings.echo) out.write(visibleText(piece));
    });
    if (const int sig = signals.first(); sig != 0)
      return endWithout(out, file, "interrupted", 128 + sig, sig);
    if (out.failed()) break;
    if (read == LineRead::kEnded) return endWithout(out, file, "input ended before .save", 1);
    if (read == LineRead::kFailed) {
      const std::string why =
          std::string("cannot read the answers: ") + std::strerror(reader.error());
      return endWithout(out, file, why.c_str(), 1);
    }
    // The terminal echoed the answer's end itself, unless the input ended after it.
    if (settings.echo || reader.lastLineUnended()) out.write("\n");
    const DialogueStep step = dialogue.answer(line);
    text = step.text;
    if (step.next == DialogueStep::Next::kQuit) {
      out.write(text);
      break;
    }
    if (step.next == DialogueStep::Next::kSave) {
      SaveResult saved;
      {
        // As the form saves: under the exclusive lock, merged with what scripts changed since.
        const WakingSignals::Held held(signals);
        const WakingSignals::Held continuing(continued);
        saved = saveConfigMerged(file, loaded, dialogue.record());
      }
      if (!saved) {
        tell(file + ": " + failureText(saved) + "; it is as it was");
        return {1};
      }
      // Saved: a signal held back during the save ends nothing more, and waits on no reader.
      if (signals.first() != 0) {
        writeIfTaken(kOut, dialogue.saved());
        return {0};
      }
      out.write(dialogue.saved());
      break;
    }
  }
  if (out.failed()) {
    tell("cannot write to standard output");
    return {1};
  }
  return {0};
}

}  // namespace setup
