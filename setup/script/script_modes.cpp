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

// Loads `file` for reading a value: a missing file reads as empty, as in the form; one that
// cannot be read is an error.
bool loadForReading(const std::string& file, ConfigRecord& record) {
  LockedLoad loaded = loadConfigLocked(file);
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

int runCheck(const std::string& file) {
  const LockedLoad loaded = loadConfigLocked(file);
  if (!loaded.lock) {
    tell(file, failureText(loaded.lock));
    return 1;
  }
  const std::vector<std::string> findings = configFindings(loaded.record, loaded.report);
  for (const std::string& f : findings) tell(file, f);
  return findings.empty() ? 0 : 1;
}

int runGet(const std::string& file, int line) {
  ConfigRecord record;
  if (!loadForReading(file, record)) return 1;
  return answer(valueAsShown(record.line(line)) + "\n");
}

int runPrint(const std::string& file) {
  ConfigRecord record;
  if (!loadForReading(file, record)) return 1;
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

  ConfigLock lock;
  if (const SaveResult locked = lock.acquire(file, LockKind::Exclusive); !locked) {
    tell(file, failureText(locked) + "; nothing is changed");
    return 1;
  }
  ConfigRecord stored;
  LoadReport report;
  lock.load(stored, &report);
  if (!keepsWhatIsNotSet(file, report)) return 1;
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
  if (const SaveResult saved = saveConfig(changed, file); !saved) {
    tell(file, failureText(saved) + "; it is as it was");
    return 1;
  }
  return answer(said);
}

}  // namespace setup
