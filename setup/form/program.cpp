#include "setup/form/program.h"

#include "setup/config/config_file.h"
#include "setup/config/config_lock.h"
#include "setup/config/config_merge.h"
#include "setup/form/field_loop.h"
#include "setup/form/form.h"

namespace setup {

using console::TextConsole;

namespace {

// Saved under the exclusive lock, merged with what scripts may have changed since the load.
RunEnd saveAndEnd(TextConsole& console, const ConfigRecord& loaded, const ConfigRecord& record,
                  const std::string& path) {
  if (saveConfigMerged(path, loaded, record)) {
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

RunEnd runSetup(TextConsole& console, const std::string& configPath) {
  SetupState state;
  console.setWindow(1, 25);
  console.clear();
  state.record = loadConfigForEditing(configPath);
  const ConfigRecord loaded = state.record;
  paintForm(console, state.record);
  // Only Esc saves: a terminal that hangs up has not confirmed anything.
  if (runFields(console, state) == EditEnd::KeyboardGone) return RunEnd::KeyboardGone;
  return saveAndEnd(console, loaded, state.record, configPath);
}

}  // namespace setup
