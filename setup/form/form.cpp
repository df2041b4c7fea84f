#include "setup/form/form.h"

#include <string>

#include "setup/fields/field_table.h"

namespace setup {

using console::TextConsole;

namespace {

constexpr char kRule = static_cast<char>(196);

}  // namespace

void paintForm(TextConsole& console, const ConfigRecord& record) {
  console.setColours(15, 0);
  console.placeCursor(1, 24);
  console.write("VORN Tessaline Set Up Procedure");
  console.setColours(6, 0);
  console.advanceToColumn(66);
  console.write("Revision 1.1", true);

  console.setColours(7, 0);
  console.placeCursor(2, 2);
  console.write("VORN Network Access ");
  console.setColours(6, 0);
  console.write(std::string(58, kRule), true);

  console.setColours(7, 0);
  console.placeCursor(18, 2);
  console.write("Set-Up Parameters ");
  console.setColours(6, 0);
  console.write(std::string(60, kRule), true);

  console.placeCursor(24, 2);
  console.write(std::string(78, kRule), true);

  console.setColours(7, 0);
  console.placeCursor(25, 2);
  console.write("[Esc] Menu");
  console.advanceToColumn(55);
  console.setColours(6, 0);
  console.write("Quillorant International");

  console.setColours(7, 0);
  for (const FieldSpec& field : kFields) {
    console.placeCursor(field.row, kLabelColumn);
    console.write(field.label);
    // A value longer than its band shows only what fits; the record keeps it whole.
    console.put(bandText(record.line(field.line), field.width), true);
  }
}

}  // namespace setup
