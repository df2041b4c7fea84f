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

// All thirteen values as one JSON object, one name to a line, in file order.
std::string valuesAsJson(const ConfigRecord& record) {
  std::string json = "{\n";
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    json += "  \"" + std::string(kLineNames[n - 1]) + "\": " + valueAsJson(record.line(n));
    json += n < ConfigRecord::kLineCount ? ",\n" : "\n";
  }
  return json + "}\n";
}

// The save writes all thirteen lines anew: a file it would change beyond the values set (its line
// ends, a NUL, text it never reads) is left alone, each reason told.
bool keepsWhatIsNotSet(const std::string& file, const LoadReport& report) {
  const std::vector<std::string> losses = lossesOfASave(report);
  for (const std::string& loss : losses) tell(file, loss);
  return losses.empty();
}

}  // namespace

int runCheck(const std::string& file, int waitSeconds) {
  const LockedLoad loaded = loadConfigLocked(file, scriptWait(file, waitSeconds));
  if (!loaded.lock) {
    tell(file, failureText(loaded.lock));
    return 1;
  }
  const std::vector<std::string> findings = configFindings(loaded.record, loaded.report);
  for (const std::string& f : findings) tell(file, f);
  return findings.empty() ? 0 : 1;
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
  const ConfigRecord& stored = read.record;
  if (!keepsWhatIsNotSet(file, read.report)) return 1;
  ConfigRecord changed = stored;
  for (std::size_t i = 0; i < assignments.size(); ++i)
    changed.line(assignments[i].line) = values[i];
  // The answer, then with --print the values after the run; a dry run stops short of the save.
  const bool same = changed == stored;
  const std::string said = (same ? "unchanged\n" : "changed\n") +
                           (how.printAfter ? valuesAsJson(changed) : std::string());
  if (same) return answer(said);
  if (how.dryRun) {
    if (const SaveResult may = saveMayBegin(file); !may) {
      tell(file, failureText(may) + "; it is as it was");
      return 1;
    }
    return answer(said);
  }
  if (const SaveResult saved = lock.save(changed); !saved) {
    tell(file, failureText(saved) + "; it is as it was");
    return 1;
  }
  return answer(said);
}

}  // namespace setup
