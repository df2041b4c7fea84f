#pragma once
// The FieldEditor: one visit of the operator to one field band. The text being edited lives in
// the screen's cells; typed characters go straight to the console and the field's text is read
// back from the cells when the visit ends.

#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/text_console.h"
#include "setup/fields/text_rules.h"

namespace setup {

// Shared with the field loop, which sets row, width and text before every visit.
struct EditorState {
  int row = 0;                 // the field's screen row
  int column = 0;              // the field's first cell
  int width = 0;               // the number of cells
  std::string text;            // on entry the value to show, on return the text read back
  console::KeyString lastKey;  // on return Enter, Up, Down or Tab
};

enum class EditEnd { Left, Escaped, KeyboardGone };

class FieldEditor {
 public:
  FieldEditor(console::TextConsole& console, EditorState& state)
      : console_(console), state_(state) {}

  // Runs one visit. Left: state.text and state.lastKey hold the outcome and the cursor stands on
  // column 1 of the row below the field in normal colours. Escaped: the operator pressed Esc;
  // nothing was read back and the editing colours are still in force. KeyboardGone: the terminal
  // went away in the middle of the visit; nothing was read back.
  EditEnd edit();
  // Sets state.text to the band's cells without trailing blanks and repaints them in normal
  // colours.
  void readBack();

 private:
  std::string bandCells() const;
  void paintBand();
  // Paints the band and notes what the visit starts from.
  void begin();
  // Samples the cursor column and waits for the next key, upper-cased into state.lastKey.
  const console::KeyString& nextKey();
  // Whether `k` leaves the field forward or back; Shift-Tab is given back as Up.
  bool leaves(const console::KeyString& k);
  // Acts on a key that stays in the field.
  void handle(const console::KeyString& k);
  // Left, Right, Home and End where they can move; false for any other key.
  bool moveCursor(const console::KeyString& k);
  void deleteLeft();
  void blankBand();
  // Types the characters of a paste from the cursor, as typed characters are, and drops what
  // does not fit before the band's end.
  void typePasted(std::string_view codes);
  void typeCharacter(const console::KeyString& k);
  // Reads the band back as the visit leaves it forward or back.
  void finish();

  int first() const { return state_.column; }
  int last() const { return state_.column + state_.width - 1; }
  int end() const { return state_.column + state_.width; }  // one past the field

  console::TextConsole& console_;
  EditorState& state_;
  // The cursor column sampled at the top of each key cycle: the cell the next typed character
  // goes to, one past the field's last cell once the field is full.
  int sample_ = 0;
  // The value the visit started from and its band as painted (trailing blanks removed): a visit
  // that typed, deleted and blanked nothing in the band and leaves it as painted gives back the
  // whole value, even where the band shows less.
  std::string initial_;
  std::string painted_;
  // Whether the operator typed, deleted or blanked anything in the band during this visit.
  bool wroteInBand_ = false;
};

}  // namespace setup
