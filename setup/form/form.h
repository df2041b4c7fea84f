#pragma once
// The form: title, headings, rules, footer and the eleven labelled fields with their values.

#include "console/text_console.h"
#include "setup/config/config_record.h"

namespace setup {

// Paints the whole form once on a freshly cleared screen. Leaves the cursor at row 24, column 1
// in normal colours and does not change whether the cursor is shown.
void paintForm(console::TextConsole& console, const ConfigRecord& record);

}  // namespace setup
