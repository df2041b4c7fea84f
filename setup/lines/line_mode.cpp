#include "setup/lines/line_mode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "setup/config/config_lock.h"
#include "setup/config/config_merge.h"
#include "setup/config/failure_text.h"
#include "setup/config/outlet.h"
#include "setup/fields/field_names.h"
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

// A message of the line mode on standard error: "setup: WHAT", within the mode's columns as
// every line it writes.
void say(const std::string& what) {
  writeWhole(kErr, withinColumns("setup: " + what + "\n", kLineColumns));
}

// The open prompt line ended, then the reason on standard error. After a signal neither waits on
// a reader that has stopped reading.
LineModeEnd endWithout(LineOutput& out, const std::string& file, const char* why, int status,
                       int signal = 0) {
  const std::string message =
      withinColumns("setup: " + file + ": " + why + "; nothing written\n", kLineColumns);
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

namespace {

// The signals the line mode notes, started: the ending ones, and SIGCONT where the prompt is
// shown again after a stop. False once the reason is told.
bool startSignals(const LineModeSettings& settings, WakingSignals& ending,
                  WakingSignals& continued) {
  std::string whyNot;
  if (!ending.start(whyNot) || (settings.promptAfterStop && !continued.start(whyNot))) {
    say(whyNot);
    return false;
  }
  return true;
}

// What the operator answered, or how the mode ended while it waited for the answer.
struct Answer {
  AnswerLine line;
  std::optional<LineModeEnd> end;  // set: the mode ends so; nothing was saved
  bool outputFailed = false;
};

// Shows `text` and the prompt, and reads one answer.
Answer readAnswer(const LineModeSettings& settings, const std::string& text, LineDialogue& dialogue,
                  LineOutput& out, LineReader& reader, const WakingSignals& signals,
                  WakingSignals& continued) {
  Answer answer;
  continued.take();  // a stop before the prompt is shown is answered by the prompt itself
  out.write(text + dialogue.prompt());
  const LineRead read = reader.next([&](std::string_view piece) {
    answer.line.add(piece);
    if (settings.echo) out.write(visibleText(piece));
  });
  const std::string& file = settings.file;
  if (const int sig = signals.first(); sig != 0) {
    answer.end = endWithout(out, file, "interrupted", 128 + sig, sig);
  } else if (out.failed()) {
    answer.outputFailed = true;
  } else if (read == LineRead::kEnded) {
    answer.end = endWithout(out, file, "input ended before .save", 1);
  } else if (read == LineRead::kFailed) {
    const std::string why =
        std::string("cannot read the answers: ") + std::strerror(reader.error());
    answer.end = endWithout(out, file, why.c_str(), 1);
  } else if (settings.echo || reader.lastLineUnended()) {
    // The terminal echoed the answer's end itself, unless the input ended after it.
    out.write("\n");
  }
  return answer;
}

// The names of the fields `loaded` and `edited` agree on: those the save took from this session
// although the operator left them, where the file could not be merged with.
std::string fieldsLeft(const ConfigRecord& loaded, const ConfigRecord& edited) {
  std::string names;
  for (int n = 1; n <= ConfigRecord::kFieldCount; ++n) {
    if (loaded.line(n) != edited.line(n)) continue;
    if (!names.empty()) names += ", ";
    names.append(kLineNames[static_cast<std::size_t>(n - 1)]);
  }
  return names;
}

// .save, as the form saves: under the writers' lock, merged with what scripts changed since. The
// wait for the lock ends on the ending signals; they are held during the write alone. Nothing
// set: saved, and the mode goes on to its end.
std::optional<LineModeEnd> saveSession(const LineModeSettings& settings, const ConfigRecord& loaded,
                                       const LineDialogue& dialogue, LineOutput& out,
                                       const WakingSignals& signals,
                                       const WakingSignals& continued) {
  const std::string& file = settings.file;
  LockWait wait;
  wait.seconds = settings.waitSeconds;
  wait.waiting = [&](const std::string& text) { say(file + ": " + text); };
  wait.stop = [&] { return signals.first() != 0; };
  const MergedSave saved = saveConfigMerged(file, loaded, dialogue.record(), wait,
                                            [&](const std::function<SaveResult()>& write) {
                                              const WakingSignals::Held held(signals);
                                              const WakingSignals::Held continuing(continued);
                                              return write();
                                            });
  if (!saved.result) {
    if (const int sig = signals.first(); sig != 0)
      return endWithout(out, file, "interrupted", 128 + sig, sig);
    say(file + ": " + failureText(saved.result) + "; it is as it was");
    return LineModeEnd{1};
  }
  if (!saved.notMerged.empty()) {
    const std::string left = fieldsLeft(loaded, dialogue.record());
    say(file + ": the file changed under the line mode and could not be merged (" +
        saved.notMerged + "); every field was saved as shown here" +
        (left.empty() ? std::string() : ", these as loaded: " + left));
  }
  // Saved: a signal held back during the save ends nothing more, and waits on no reader.
  if (signals.first() != 0) {
    writeIfTaken(kOut, dialogue.saved());
    return LineModeEnd{0};
  }
  out.write(dialogue.saved());
  return std::nullopt;
}

}  // namespace

LineModeEnd runLineMode(const LineModeSettings& settings) {
  const std::string& file = settings.file;
  const ConfigRecord loaded = loadConfigForEditing(file);
  WakingSignals signals({SIGINT, SIGTERM, SIGHUP}, true);
  WakingSignals continued({SIGCONT}, false);
  if (!startSignals(settings, signals, continued)) return {1};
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
    const Answer answer = readAnswer(settings, text, dialogue, out, reader, signals, continued);
    if (answer.end) return *answer.end;
    if (answer.outputFailed) break;
    const DialogueStep step = dialogue.answer(answer.line);
    text = step.text;
    if (step.next == DialogueStep::Next::kQuit) {
      out.write(text);
      break;
    }
    if (step.next == DialogueStep::Next::kSave) {
      if (const auto end = saveSession(settings, loaded, dialogue, out, signals, continued))
        return *end;
      break;
    }
  }
  if (out.failed()) {
    say("cannot write to standard output");
    return {1};
  }
  return {0};
}

}  // namespace setup
