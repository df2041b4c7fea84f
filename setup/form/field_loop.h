#pragma once
// Run fields: the program's main loop over the eleven fields of the form.

#include "console/text_console.h"
#include "setup/config/config_record.h"
#include "setup/form/field_editor.h"
#include "setup/fields/field_table.h"

namespace setup {

// Everything the program keeps for its whole run.
struct SetupState {
  ConfigRecord record;
  EditorState editor;
  int field = 1;  // the field being visited, 1..11
};

// Visits the fields from field 1 on, checking and storing values left forward, until the
// operator presses Esc (Escaped) or the keyboard is gone (KeyboardGone); returns then, with
// state.field the field that was being edited.
EditEnd runFields(console::TextConsole& console, SetupState& state);

}  // namespace setup
