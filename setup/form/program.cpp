#include "setup/form/program.h"

#include "setup/config/config_file.h"
#include "setup/config/config_lock.h"
#include "setup/config/config_merge.h"
#include "setup/config/failure_text.h"
#include "setup/form/field_loop.h"
#include "setup/form/form.h"

namespace setup {

using console::TextConsole;

namespace {

// Saved under the writers' lock, merged with what scripts may have changed since the load. A
// long wait for the lock is told on the footer, in its place of "[Esc] Menu".
RunEnd saveAndEnd(TextConsole& console, const ConfigRecord& loaded, const ConfigRecord& record,
                  const std::string& path, int waitSeconds, std::vector<std::string>& notes) {
  LockWait wait;
  wait.seconds = waitSeconds;
  wait.waiting = [&](const std::string& text) {
    console.placeCursor(25, 2);
    console.write(text.substr(0, 78), true);
    console.present();
    notes.push_back(path + ": " + text);
  };
  const MergedSave saved = saveConfigMerged(path, loaded, record, wait);
  if (!saved.notMerged.empty()) {
    notes.push_back(path + ": the file changed under the form and could not be merged (" +
                    saved.notMerged + "); every value was saved as the form showed it");
  }
  // The error screen tells a failed save; a lock that could not be had is told why, after it.
  if (!saved.result && saved.result.step == SaveStep::Lock)
    notes.push_back(path + ": " + failureText(saved.result) + "; it is as it was");
  if (saved.result) {
    console.setColours(7, 0);
    console.clear();
    console.present();
    return RunEnd::Saved;
  }
  // Cleared in the colours in force, the editor's, so the whole screen turns light grey.
  console.clear();
  console.placeCursor(10, 27);
  console.write("Cannot Access CONFIG File.", true);
  console.placeCursor(20, 1);
  console.present();
  return RunEnd::SaveFailed;
}

}  // namespace

RunEnd runSetup(TextConsole& console, const std::string& configPath, int waitSeconds,
                std::vector<std::string>* notes) {
  std::vector<std::string> ignored;
  SetupState state;
  console.setWindow(1, 25);
  console.clear();
  state.record = loadConfigForEditing(configPath);
  const ConfigRecord loaded = state.record;
  paintForm(console, state.record);
  // Only Esc saves: a terminal that hangs up has not confirmed anything.
  if (runFields(console, state) == EditEnd::KeyboardGone) return RunEnd::KeyboardGone;
  return saveAndEnd(console, loaded, state.record, configPath, waitSeconds,
                    notes != nullptr ? *notes : ignored);
}

}  // namespace setup
