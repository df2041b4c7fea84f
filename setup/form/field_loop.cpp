#include "setup/form/field_loop.h"

#include "console/keys.h"

namespace setup {

using console::TextConsole;
namespace key = console::key;

EditEnd runFields(TextConsole& console, SetupState& state) {
  state.editor.column = kFieldColumn;
  state.field = 1;
  for (;;) {
    const FieldSpec& spec = fieldSpec(state.field);
    state.editor.row = spec.row;
    state.editor.width = spec.width;
    state.editor.text = fieldValue(state.record, state.field);
    const EditEnd end = FieldEditor{console, state.editor}.edit();
    if (end != EditEnd::Left) return end;

    if (state.editor.lastKey == key::kUpKey) {
      state.field = state.field == 1 ? kFieldCount : state.field - 1;
      continue;
    }
    // What the band read back, the stored value where it was left untouched: Enter's one rule.
    std::optional<std::string> value = valueOnEnter(spec, state.editor.text);
    if (!value) {
      // The next visit paints the stored value over the rejected text.
      console.soundBell();
      continue;
    }
    fieldValue(state.record, state.field) = std::move(*value);
    state.field = state.field == kFieldCount ? 1 : state.field + 1;
  }
}

}  // namespace setup
