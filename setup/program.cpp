#include "setup/program.h"

#include "setup/config_file.h"
#include "setup/config_record.h"

// Placeholder flow until the form and the field loop exist: start, load, wait for Esc, save.
RunEnd runSetup(TextConsole& console, const std::string& configDir) {
  console.setWindow(1, 25);
  console.clear();
  ConfigRecord record;
  loadConfig(record, configDir);
  while (console.waitKey() != key::character(key::kEsc)) {
  }
  if (saveConfig(record, configDir)) {
    console.setColours(7, 0);
    console.clear();
    console.present();
    return RunEnd::Saved;
  }
  console.setColours(0, 7);
  console.clear();
  console.placeCursor(10, 27);
  console.write("Cannot Access CONFIG File.", true);
  console.placeCursor(20, 1);
  console.present();
  return RunEnd::SaveFailed;
}
