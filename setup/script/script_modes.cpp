#include "setup/script/script_modes.h"

#include "setup/config/config_file.h"
#include "setup/config/config_lock.h"
#include "setup/config/failure_text.h"
#include "setup/config/outlet.h"
#include "setup/fields/field_names.h"
#include "setup/fields/typed_value.h"
#include "setup/fields/value_text.h"
#include "setup/script/config_check.h"

namespace setup {

namespace {

// How a mode for scripts waits: the line on standard error after about a second.
LockWait scriptWait(const std::string& file, int seconds) {
  LockWait wait;
  wait.seconds = seconds;
  wait.waiting = [file](const std::string& text) { tell(file, text); };
  return wait;
}

// Loads `file` for reading a value: a missing file reads as empty, as in the form; one that
// cannot be read is an error.
bool loadForReading(const std::string& file, ConfigRecord& record, int waitSeconds) {
  LockedLoad loaded = loadConfigLocked(file, scriptWait(file, waitSeconds));
  if (!loaded.lock) {
    tell(file, failureText(loaded.lock));
    return false;
  }
  record = std::move(loaded.record);
  const LoadReport& report = loaded.report;
  if (!report.cannotBeRead()) return true;
  tell(file, configFindings(record, report).front());
  return false;
}

// All thirteen values as one JSON object in file order: one name to a line, or the whole object on
// one line as a part of a larger one.
std::string valuesAsJson(const ConfigRecord& record, bool inLine = false) {
  std::string json = inLine ? "{" : "{\n";
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    json += inLine ? "\"" : "  \"";
    json.append(kLineNames[n - 1]);
    json += inLine ? "\":" : "\": ";
    json += valueAsJson(record.line(n));
    if (n < ConfigRecord::kLineCount) json += inLine ? "," : ",\n";
  }
  return json + (inLine ? "}" : "\n}\n");
}

std::string textsInLine(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (const std::string& t : texts) {
    if (json.size() > 1) json += ',';
    json += textAsJson(t);
  }
  return json + "]";
}

// What the save may lose of the file beyond the values set (its line ends, a NUL, text it never
// reads). --set leaves such a file alone, each reason told; --rewrite accepts the losses, kept in
// `drops` (told once the save is done), but never for a file it cannot read whole. False when the
// run must stop. A file of LF line ends is read again by its lines, which `stored` and `report`
// then hold: as the form reads it, all of it is field 1, and a save of that would not mend it but
// grow it.
bool judgeWhatTheSaveLoses(const std::string& file, ConfigRecord& stored, LoadReport& report,
                           bool rewrite, std::vector<std::string>& drops) {
  if (rewrite && !report.cannotBeRead()) {
    if (linesEndInLfOnly(report)) {
      drops.emplace_back(kLfEndsRewritten);
      stored = {};
      report = {};
      loadConfig(stored, file, &report, LineEnds::LfToo);  // under the same lock
      if (report.cannotBeRead()) return judgeWhatTheSaveLoses(file, stored, report, false, drops);
    }
    for (std::string& drop : dropsOfARewrite(report)) drops.push_back(std::move(drop));
    return true;
  }
  const std::vector<std::string> losses = lossesOfASave(report);
  for (const std::string& loss : losses) tell(file, loss);
  return losses.empty();
}

// --set's answer: "changed" or "unchanged", with --print the values after; with --json all of it
// as one line of JSON, the values before beside them.
std::string setAnswer(const std::string& file, const SetRun& how, const LoadReport& report,
                      const ConfigRecord& before, const ConfigRecord& after, bool changes,
                      const std::vector<std::string>& drops) {
  if (how.json) {
    return "{\"path\":" + textAsJson(file) + ",\"exists\":" + (report.missing ? "false" : "true") +
           ",\"changed\":" + (changes ? "true" : "false") + ",\"rewritten\":" + textsInLine(drops) +
           ",\"before\":" + valuesAsJson(before, true) + ",\"after\":" + valuesAsJson(after, true) +
           "}\n";
  }
  return (changes ? "changed\n" : "unchanged\n") +
         (how.printAfter ? valuesAsJson(after) : std::string());
}

// The answer of a run that saved (or, dry, would save): first what the rewrite let go of, each on
// a line of standard error, so that a save that fails never claims them.
int answerRewritten(const std::string& file, const std::vector<std::string>& drops,
                    const std::string& said) {
  for (const std::string& drop : drops) tell(file, "rewritten: " + drop);
  return answer(said);
}

// One file of --print FILE...: its path, whether it is there, its values and the findings of
// --check, on one line. A file that cannot be read has no values, and says why on standard error.
bool printLine(const std::string& file, int waitSeconds, std::string& out) {
  const LockedLoad loaded = loadConfigLocked(file, scriptWait(file, waitSeconds));
  std::vector<std::string> findings;
  if (!loaded.lock) {
    findings.push_back(failureText(loaded.lock));
  } else if (!loaded.report.missing) {
    findings = configFindings(loaded.record, loaded.report);
  }
  const bool readable = loaded.lock && !loaded.report.cannotBeRead();
  if (!readable) tell(file, findings.front());
  out += "{\"path\":" + textAsJson(file) +
         ",\"exists\":" + (loaded.lock && loaded.report.missing ? "false" : "true") +
         ",\"values\":" + (readable ? valuesAsJson(loaded.record, true) : std::string("null")) +
         ",\"findings\":" + textsInLine(findings) + "}\n";
  return readable;
}

bool checkOne(const std::string& file, int waitSeconds) {
  const LockedLoad loaded = loadConfigLocked(file, scriptWait(file, waitSeconds));
  if (!loaded.lock) {
    tell(file, failureText(loaded.lock));
    return false;
  }
  const std::vector<std::string> findings = configFindings(loaded.record, loaded.report);
  for (const std::string& f : findings) tell(file, f);
  return findings.empty();
}

}  // namespace

int runCheck(const std::vector<std::string>& files, int waitSeconds) {
  bool clean = true;
  for (const std::string& file : files) clean = checkOne(file, waitSeconds) && clean;
  return clean ? 0 : 1;
}

int runGet(const std::string& file, int line, int waitSeconds) {
  ConfigRecord record;
  if (!loadForReading(file, record, waitSeconds)) return 1;
  return answer(valueAsShown(record.line(line)) + "\n");
}

int runPrint(const std::string& file, int waitSeconds) {
  ConfigRecord record;
  if (!loadForReading(file, record, waitSeconds)) return 1;
  return answer(valuesAsJson(record));
}

int runPrintEach(const std::vector<std::string>& files, int waitSeconds) {
  // The lines go out a block at a time, so that a long list needs no memory for all of it and
  // few writes; a stream that takes no more ends the run.
  constexpr std::size_t kBlock = 64 * 1024;
  bool allRead = true;
  std::string lines;
  for (const std::string& file : files) {
    allRead = printLine(file, waitSeconds, lines) && allRead;
    if (lines.size() >= kBlock) {
      if (answer(lines) != 0) return 1;
      lines.clear();
    }
  }
  return answer(lines) == 0 && allRead ? 0 : 1;
}

int runSet(const std::string& file, const std::vector<Assignment>& assignments, const SetRun& how) {
  // Every value is judged before the file is touched: all of them land, or none.
  std::vector<std::string> values;
  bool refused = false;
  for (const Assignment& a : assignments) {
    const FieldSpec& field = *fieldOfLine(a.line);
    TypedValue typed = typedValue(field, a.value);
    if (!typed.accepted) {
      tell(file, fieldTitle(field) + ": " + typed.why);
      refused = true;
    }
    values.push_back(std::move(typed.value));
  }
  if (refused) return 1;

  // A dry run is a reader: it takes no lock, and makes no writer wait.
  const LockWait wait = scriptWait(file, how.waitSeconds);
  ConfigLock lock;
  LockedLoad read;
  if (how.dryRun) {
    read = loadConfigLocked(file, wait);
  } else {
    read.lock = lock.acquire(file, wait);
    if (read.lock) lock.load(read.record, &read.report);
  }
  if (!read.lock) {
    tell(file, failureText(read.lock) + "; nothing is changed");
    return 1;
  }
  ConfigRecord stored = std::move(read.record);
  LoadReport report = read.report;
  std::vector<std::string> drops;
  if (!judgeWhatTheSaveLoses(file, stored, report, how.rewrite, drops)) return 1;
  ConfigRecord changed = stored;
  for (std::size_t i = 0; i < assignments.size(); ++i)
    changed.line(assignments[i].line) = values[i];
  if (how.rewrite) endValuesAtTheirLastLf(changed);
  // The answer, then with --print the values after the run; a dry run stops short of the save.
  // What a rewrite drops changes the file even where no value does.
  const bool same = changed == stored && drops.empty();
  const std::string said = setAnswer(file, how, report, stored, changed, !same, drops);
  if (same) return answer(said);
  if (how.dryRun) {
    if (const SaveResult may = saveMayBegin(file); !may) {
      tell(file, failureText(may) + "; it is as it was");
      return 1;
    }
    return answerRewritten(file, drops, said);
  }
  if (const SaveResult saved = lock.save(changed); !saved) {
    tell(file, failureText(saved) + "; it is as it was");
    return 1;
  }
  return answerRewritten(file, drops, said);
}

}  // namespace setup
