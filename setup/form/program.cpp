#include "setup/form/program.h"

#include "setup/config/config_file.h"
#include "setup/form/field_loop.h"
#include "setup/form/form.h"

namespace setup {

using console::TextConsole;

namespace {

RunEnd saveAndEnd(TextConsole& console, const ConfigRecord& record, const std::string& path) {
  if (saveConfig(record, path)) {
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
  loadConfig(state.record, configPath);
  paintForm(console, state.record);
  // Only Esc saves: a terminal that hangs up has not confirmed anything.
  if (runFields(console, state) == EditEnd::KeyboardGone) return RunEnd::KeyboardGone;
  return saveAndEnd(console, state.record, configPath);
}

}  // namespace setup
