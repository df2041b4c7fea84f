// The whole program from an arbitrary starting file and key script, against an answer worked out
// here from the key script alone: the loaded values come from the reading rules
// (config_model.h), every key is followed through the field editor's and the field loop's rules
// with this file's own copy of the form's fields, and before every key the screen must show the
// form's labels and texts as painted, each band as the rules have left it and the cursor where
// they put it; at the end the saved file must hold exactly the loaded values with the values
// stored by the visits put in, or, where "config" is a directory, the screen must say the save
// failed. Whenever the screen is shown or the bell rings, the cursor stands on the screen.
//
// A second writer may save a new file while the form is open (under the writers' lock, as --set
// does): the saved file must then hold the form's value in each field the operator
// changed and the second writer's everywhere else, so that a merge that loses either shows.
//
// Input: the first byte picks whether "config" exists (low bit clear), or is a directory (low two
// bits 3), and whether a second writer saves before the first key (bit 2; its file holds "W" and
// the field's number in the field of bits 3 to 6, taken modulo 11); the second is the length n of
// the file's description (model::decodeFile), which follows; the rest is the key script, one key
// per byte, NUL taking the next byte as its scan code (the paste marker then a length byte and the
// pasted codes) and 0xFF making the next key arrive with the one before it (typed while that one
// was handled; it waits its turn and acts as if typed later).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_backend.h"
#include "console/keys.h"
#include "console/text_console.h"
#include "fuzz/config_model.h"
#include "fuzz/key_script.h"
#include "fuzz/scratch_dir.h"
#include "setup/config/config_lock.h"
#include "setup/config/config_record.h"
#include "setup/form/program.h"
#include "testkit/named_keys.h"
#include "testkit/scripted_backend.h"

using namespace console;
using setup::ConfigRecord;
using setup::RunEnd;
using setup::runSetup;
using namespace testkit;

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "property violated: %s\n", what.c_str());
  std::abort();
}

// The form's fields as the program must show and check them, kept here apart from the program's
// own table: field n edits line n of the file.
enum class Check { None, AtLeast7, PortNumber, ModemSpeed, AudioSwitch, YesNo, AtLeast12 };

struct Field {
  std::string_view label;
  int row;
  int width;
  Check check;
};

constexpr int kFieldCount = 11;
constexpr int kLabelColumn = 20;
constexpr int kFieldColumn = 55;
constexpr std::array<Field, kFieldCount> kForm = {{
    {"Primary Telco Number...............", 3, 25, Check::AtLeast7},
    {"Secondary Telco Number.............", 5, 25, Check::None},
    {"Tertiary Telco Number..............", 7, 25, Check::None},
    {"Modem Port (1 or 2)................", 9, 1, Check::PortNumber},
    {"Modem Speed (300 or 2400) baud.....", 11, 4, Check::ModemSpeed},
    {"Audio Monitor (Y/N)................", 13, 1, Check::AudioSwitch},
    {"Video Call Progress Monitor (Y/N)..", 15, 1, Check::YesNo},
    {"Terminal ID........................", 17, 15, Check::AtLeast12},
    {"Display Transactions (Y/N).........", 19, 1, Check::YesNo},
    {"Inquiry File Pathname..............", 21, 25, Check::None},
    {"Response File Pathname.............", 23, 25, Check::None},
}};

const Field& field(int n) {
  return kForm[static_cast<std::size_t>(n - 1)];
}

// Codes the console acts on instead of storing them in a cell.
bool consoleActsOn(unsigned char c) {
  return c == 7 || (c >= 9 && c <= 13) || (c >= 28 && c <= 31);
}

std::string withoutTrailingBlanks(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The bytes of `value` a band of `width` cells shows, from its first cell: every byte as it
// stands.
std::string shownPart(const std::string& value, int width) {
  return value.substr(0, static_cast<std::size_t>(width));
}

// The value field `n` stores for `text` left forward, or nothing when its check fails.
std::optional<std::string> checked(int n, const std::string& text) {
  auto oneOf = [&](std::initializer_list<std::string_view> allowed) -> std::optional<std::string> {
    for (std::string_view a : allowed)
      if (text == a) return text;
    return std::nullopt;
  };
  switch (field(n).check) {
    case Check::AtLeast7:
      return text.size() >= 7 ? std::optional(text) : std::nullopt;
    case Check::PortNumber:
      return oneOf({"1", "2"});
    case Check::ModemSpeed: {
      const std::size_t first = text.find_first_not_of(' ');
      const std::string trimmed =
          first == std::string::npos ? "" : withoutTrailingBlanks(text.substr(first));
      if (trimmed == "300" || trimmed == "1200" || trimmed == "2400") return trimmed;
      return std::nullopt;
    }
    case Check::AudioSwitch:
      return oneOf({"N", "Y", "T"});
    case Check::YesNo:
      return oneOf({"N", "Y"});
    case Check::AtLeast12:
      return text.size() >= 12 ? std::optional(text) : std::nullopt;
    case Check::None:
      break;
  }
  return text;
}

// The run as the rules give it, key by key.
class Answer {
 public:
  explicit Answer(const ConfigRecord& loaded) : record_(loaded) {
    for (int f = 1; f <= kFieldCount; ++f) band(f) = paddedShown(f);
    startVisit();
  }

  bool ended() const { return ended_; }
  const ConfigRecord& record() const { return record_; }

  // The next key the editor takes.
  void take(KeyString k) {
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const Field& here = field(field_);
    const int first = kFieldColumn, last = kFieldColumn + here.width - 1;
    std::string& cells = band(field_);
    // The column sampled for this key; standing one past the field, the cursor is pulled back
    // onto its last cell, where it stays unless the key moves it.
    const int p = p_;
    p_ = std::min(p_, last);
    if (k == keys::esc) {
      ended_ = true;
    } else if (k == keys::enter || k == keys::tab || k == keys::down) {
      leaveForward();
    } else if (k == keys::up || k == keys::shiftTab) {
      field_ = field_ == 1 ? kFieldCount : field_ - 1;
      startVisit();
    } else if (k == keys::left) {
      if (p > first) p_ = p - 1;
    } else if (k == keys::right) {
      if (p < first + here.width) p_ = p + 1;
    } else if (k == keys::backspace) {
      if (p > first) {
        const auto d = static_cast<std::size_t>(std::min(p - first - 1, here.width - 1));
        cells = cells.substr(0, d) + cells.substr(d + 1) + ' ';
        p_ = p - 1;
        changed_ = true;
      }
    } else if (k == keys::home) {
      p_ = first;
    } else if (k == keys::end) {
      p_ = last;
    } else if (k == keys::del) {
      cells.assign(static_cast<std::size_t>(here.width), ' ');
      p_ = first;
      changed_ = true;
    } else if (key::isPaste(k)) {
      typePasted(key::pastedCodes(k), p);
    } else if (k.size() == 1 && p <= last && !refusedCharacter(static_cast<unsigned char>(k[0]))) {
      cells[static_cast<std::size_t>(p - first)] = k[0];
      p_ = p + 1;
      changed_ = true;
    }
    // Anything else sounds the bell and changes nothing.
  }

  // What the screen must show before the editor takes its next key. Checking code is no code
  // under test: without coverage it costs less and gives the fuzzer nothing to chase.
  __attribute__((no_sanitize("coverage"))) void check(const Screen& s) {
    const Field& here = field(field_);
    if (s.cursorRow() != here.row ||
        s.cursorShownColumn() != std::min(p_, kFieldColumn + here.width - 1) ||
        !s.cursorVisible()) {
      fail("cursor at " + std::to_string(s.cursorRow()) + "," +
           std::to_string(s.cursorShownColumn()) + ", field " + std::to_string(field_) +
           " wants column " + std::to_string(p_));
    }
    for (int f = 1; f <= kFieldCount; ++f) {
      const std::uint8_t attr = f == field_ ? 0x70 : 0x07;
      const auto row = s.row(field(f).row).subspan(kFieldColumn - 1);
      for (int i = 0; i < field(f).width; ++i) {
        const Cell& cell = row[static_cast<std::size_t>(i)];
        const auto want = static_cast<unsigned char>(band(f)[static_cast<std::size_t>(i)]);
        // A cell never written reads as a blank.
        if ((cell.code == 0 ? 32 : cell.code) != want || cell.attr != attr) {
          fail("field " + std::to_string(f) + " cell " + std::to_string(i + 1) + " shows " +
               std::to_string(cell.code) + " in " + std::to_string(cell.attr) + ", wants " +
               std::to_string(want));
        }
      }
    }
    const Cells outside = withoutBands(s);
    if (!form_) {
      // The form as first painted: the labels must stand where they belong.
      for (const Field& f : kForm) {
        for (std::size_t i = 0; i < f.label.size(); ++i) {
          if (s.readCell(f.row, kLabelColumn + static_cast<int>(i)) !=
              static_cast<unsigned char>(f.label[i]))
            fail("label of row " + std::to_string(f.row) + " damaged when painted");
        }
      }
      form_ = outside;
    }
    if (std::memcmp(outside.data(), form_->data(), sizeof outside) != 0) {
      for (std::size_t i = 0; i < outside.size(); ++i) {
        if (!(outside[i] == (*form_)[i]))
          fail("form changed at row " + std::to_string(i / Screen::kCols + 1) + ", column " +
               std::to_string(i % Screen::kCols + 1));
      }
    }
  }

 private:
  std::string& band(int f) { return bands_[static_cast<std::size_t>(f - 1)]; }
  const std::string& band(int f) const { return bands_[static_cast<std::size_t>(f - 1)]; }

  std::string paddedShown(int f) const {
    std::string shown = shownPart(record_.line(f), field(f).width);
    shown.resize(static_cast<std::size_t>(field(f).width), ' ');
    return shown;
  }

  using Cells = std::array<Cell, Screen::kRows * Screen::kCols>;

  // The screen's cells with every band blanked: what no key may change.
  __attribute__((no_sanitize("coverage"))) static Cells withoutBands(const Screen& s) {
    Cells cells;
    for (int r = 1; r <= Screen::kRows; ++r) {
      const auto row = s.row(r);
      std::memcpy(cells.data() + (r - 1) * Screen::kCols, row.data(), row.size_bytes());
    }
    for (const Field& f : kForm) {
      const auto at = static_cast<std::size_t>((f.row - 1) * Screen::kCols + kFieldColumn - 1);
      std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(at), f.width, Cell{});
    }
    return cells;
  }

  static bool refusedCharacter(unsigned char c) {
    // Ctrl-Z would end the file's data at the next load; Ctrl-G only rings; the console's other
    // acting codes would move the cursor off the field or clear the screen.
    return c == 26 || consoleActsOn(c);
  }

  // A paste types its characters from the sampled column on, as far as the band reaches; control
  // codes and NUL (a character the PC set lacks) take no cell.
  void typePasted(std::string_view codes, int p) {
    const int first = kFieldColumn, end = kFieldColumn + field(field_).width;
    int column = p;
    for (char c : codes) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127) continue;
      if (column >= end) break;
      band(field_)[static_cast<std::size_t>(column - first)] = c;
      ++column;
      changed_ = true;
    }
    if (column != p) p_ = column;
  }

  void startVisit() {
    band(field_) = paddedShown(field_);
    p_ = kFieldColumn;
    changed_ = false;
  }

  // Enter, Tab or Down: the band's text read back is checked and stored, but a value the band
  // could not show whole is kept whole by a visit that changed nothing.
  void leaveForward() {
    const std::string value = record_.line(field_);
    const std::string text = withoutTrailingBlanks(band(field_));
    const bool shownWhole = shownPart(value, field(field_).width) == value;
    const std::string candidate = !changed_ && !shownWhole ? withoutTrailingBlanks(value) : text;
    if (std::optional<std::string> stored = checked(field_, candidate)) {
      record_.line(field_) = std::move(*stored);
      field_ = field_ == kFieldCount ? 1 : field_ + 1;
    }
    startVisit();
  }

  ConfigRecord record_;
  std::array<std::string, kFieldCount> bands_;
  int field_ = 1;
  int p_ = kFieldColumn;  // the cursor column the editor samples
  bool changed_ = false;  // the visit typed, deleted or blanked something in the band
  bool ended_ = false;
  std::optional<Cells> form_;
};

// The script's keyboard: keys arrive only when the program waits, one batch per wait, Esc once
// the script runs out. The answer is checked on every wait and follows every key handed out.
class CheckingBackend final : public ConsoleBackend {
 public:
  CheckingBackend(ScriptedBackend& script, Answer& answer, std::function<void()> beforeFirstKey)
      : script_(script), answer_(answer), beforeFirstKey_(std::move(beforeFirstKey)) {}

  KeyString nextKey(const Screen& screen) override {
    if (beforeFirstKey_) std::exchange(beforeFirstKey_, nullptr)();
    // The screen is checked at every wait on which the script's next batch arrives.
    if (!script_.keysWaiting()) {
      if (answer_.ended()) fail("a key wanted after Esc");
      answer_.check(screen);
    }
    KeyString k = script_.nextKey(screen);
    answer_.take(k);
    return k;
  }
  void present(const Screen& screen) override { checkCursor(screen); }
  void bell(const Screen& screen) override { checkCursor(screen); }

  __attribute__((no_sanitize("coverage"))) static void checkCursor(const Screen& s) {
    if (s.cursorRow() < 1 || s.cursorRow() > Screen::kRows || s.cursorShownColumn() < 1 ||
        s.cursorShownColumn() > Screen::kCols || s.cursorColumn() < 1 ||
        s.cursorColumn() > Screen::kCols)
      fail("cursor off the screen");
  }

 private:
  ScriptedBackend& script_;
  Answer& answer_;
  std::function<void()> beforeFirstKey_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The error screen of a failed save: blank in the editor's colours but for the message.
__attribute__((no_sanitize("coverage"))) void checkSaveFailedScreen(const Screen& s) {
  constexpr std::string_view kMessage = "Cannot Access CONFIG File.";
  constexpr int kMessageRow = 10, kMessageColumn = 27;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const int i = c - kMessageColumn;
      const bool inMessage = r == kMessageRow && i >= 0 && i < static_cast<int>(kMessage.size());
      const auto want =
          static_cast<unsigned char>(inMessage ? kMessage[static_cast<std::size_t>(i)] : ' ');
      const Cell& cell = s.cell(r, c);
      if ((cell.code == 0 ? 32 : cell.code) != want || cell.attr != 0x70)
        fail("error screen wrong at row " + std::to_string(r) + ", column " + std::to_string(c));
    }
  }
  if (s.cursorRow() != 20 || s.cursorShownColumn() != 1) fail("error screen: cursor not at 20,1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool directory = (data[0] & 3) == 3;
  const bool haveFile = (data[0] & 1) == 0;
  const std::size_t described = std::min<std::size_t>(data[1], size - 2);
  const model::FileData file =
      model::decodeFile(std::string_view(reinterpret_cast<const char*>(data + 2), described));

  const std::string dir = scratchDir();
  const std::string config = dir + "/config";
  std::error_code ec;
  std::filesystem::remove_all(config, ec);
  if (directory) std::filesystem::create_directory(config, ec);
  if (haveFile) model::writeFile(config, file);
  // A directory named "config" loads as a file that cannot be opened.
  const ConfigRecord loaded = haveFile ? model::load(file) : ConfigRecord{};

  // The second writer, and the file as it leaves it: a whole new file (a value of the loaded one
  // may not survive a save: an LF-only file is one value), empty but for one field and lines 12
  // and 13.
  const bool secondWriter = !directory && (data[0] & 4) != 0;
  const int writerField = (data[0] >> 3) % ConfigRecord::kFieldCount + 1;
  ConfigRecord written;
  written.line(writerField) = "W" + std::to_string(writerField);
  written.line(12) = "L12";
  written.line(13) = "L13";
  const auto writeSecond = [&] {
    setup::ConfigLock lock;
    if (!lock.acquire(config)) fail("the second writer could not take the lock");
    if (!lock.save(written)) fail("the second writer could not save");
  };

  Answer answer(loaded);
  ScriptedBackend script;
  addKeyScript(script, data + 2 + described, size - 2 - described);
  CheckingBackend backend(script, answer,
                          secondWriter ? std::function<void()>(writeSecond) : nullptr);
  TextConsole console(backend);
  const RunEnd end = runSetup(console, dir + "/config");
  if (!answer.ended()) fail("the run ended before Esc");
  if (directory) {
    if (end != RunEnd::SaveFailed) fail("a save over a directory did not fail");
    checkSaveFailedScreen(console.screen());
    return 0;
  }
  if (end != RunEnd::Saved) fail("the run did not end with a save");

  // Each field the operator changed is the form's; with a second writer, the rest is its file's.
  ConfigRecord wanted = secondWriter ? written : answer.record();
  for (int n = 1; n <= ConfigRecord::kFieldCount; ++n) {
    if (answer.record().line(n) != loaded.line(n)) wanted.line(n) = answer.record().line(n);
  }
  std::string expected;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) expected += wanted.line(n) + "\r\n";
  const std::string saved = readFile(config);
  if (saved != expected) {
    std::size_t at = 0;
    for (int n = 1; n <= ConfigRecord::kLineCount && at <= saved.size(); ++n) {
      const std::size_t lineEnd = std::min(saved.find("\r\n", at), saved.size());
      const std::string line = saved.substr(at, lineEnd - at);
      at = lineEnd + 2;
      if (line != wanted.line(n))
        std::fprintf(stderr, "line %d: saved %zu bytes, the rules give %zu\n", n, line.size(),
                     wanted.line(n).size());
    }
    fail("the saved file is not the loaded values with the stored ones put in");
  }
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      if (!(console.screen().cell(r, c) == Cell{32, 0x07})) fail("screen not cleared at the end");
    }
  }
  return 0;
}
