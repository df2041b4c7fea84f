// The dialogue's texts and moves: the prompts, the answers taken as --set takes a value, the
// checks and their reasons, the commands, and what ends it.

#include "setup/lines/line_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup/config/config_record.h"
#include "setup/fields/field_table.h"

using namespace setup;
using Next = DialogueStep::Next;

namespace {

ConfigRecord valid() {
  ConfigRecord r;
  const char* values[] = {
      "5551234",      "",  "",           "1",       "2400",      "N",        "Y",
      "TERMINAL0001", "N", "..\\IN.DAT", "OUT.DAT", "hidden 12", "hidden 13"};
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) r.line(n) = values[n - 1];
  return r;
}

struct Dialogue : testing::Test {
  LineDialogue d{"config", valid(), false};

  // The answer's reply text; the open field afterwards is d.field().
  std::string say(const std::string& answer) {
    const DialogueStep step = d.answer(AnswerLine(answer));
    EXPECT_EQ(step.next, Next::kAsk) << answer;
    return step.text;
  }
};

// Every line of `text` within `cells` characters (UTF-8 counted by character).
void expectWithin(const std::string& text, std::size_t cells) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    const std::size_t characters = static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    EXPECT_LE(characters, cells) << line;
    at = end + 1;
  }
}

TEST_F(Dialogue, OpensWithWhatIsEditedAndPromptsWithTheValueShown) {
  EXPECT_EQ(d.opening(),
            "Editing config: 11 fields.\n"
            "Enter keeps a value; .go NAME jumps.\n"
            ".save writes the file; ? helps.\n");
  EXPECT_EQ(d.prompt(), "1 Primary Telco Number, 5551234: ");
  say("");
  EXPECT_EQ(d.prompt(), "2 Secondary Telco Number, empty: ");
  say(".go 5");
  EXPECT_EQ(d.prompt(), "5 Modem Speed (300 or 2400) baud, 2400: ");
  say(".go 7");
  EXPECT_EQ(d.prompt(), "7 Video Call Progress Monitor (Y/N), Y: ");
}

// The value bare, but where a blank at either end would go unheard or it reads as the word
// "empty"; the form's glyphs; a long value cut, and cut further where the line would pass 79.
TEST(DialoguePrompt, ShowsTheValueBareQuotedOnlyWhereItMustBe) {
  const struct {
    int field;
    std::string value, prompt;
  } cases[] = {
      {1,
       "A\x07"
       "B",
       "1 Primary Telco Number, A\xe2\x80\xa2"
       "B: "},
      {2, std::string(40, 'x'), "2 Secondary Telco Number, " + std::string(40, 'x') + ": "},
      {3, std::string(41, 'y'), "3 Tertiary Telco Number, " + std::string(40, 'y') + "...: "},
      {3, " lead", "3 Tertiary Telco Number, \" lead\": "},
      {3, "trail ", "3 Tertiary Telco Number, \"trail \": "},
      {3, "in side", "3 Tertiary Telco Number, in side: "},
      {3, "EMPTY", "3 Tertiary Telco Number, \"EMPTY\": "},
      {3, "empty", "3 Tertiary Telco Number, \"empty\": "},
      {3, "EMPTY1", "3 Tertiary Telco Number, EMPTY1: "},
      {3, "", "3 Tertiary Telco Number, empty: "},
      {3, "\"", "3 Tertiary Telco Number, \": "},
      {10, "\x82\x1b", "10 Inquiry File Pathname, \xc3\xa9\xe2\x86\x90: "},
      // The longest caption: 40 characters and ": " make 79; more are cut to fit.
      {7, std::string(40, 'n'),
       "7 Video Call Progress Monitor (Y/N), " + std::string(40, 'n') + ": "},
      {7, std::string(41, 'n'),
       "7 Video Call Progress Monitor (Y/N), " + std::string(37, 'n') + "...: "},
      {7, " " + std::string(40, 'n'),
       "7 Video Call Progress Monitor (Y/N), \" " + std::string(34, 'n') + "\"...: "},
  };
  for (const auto& c : cases) {
    ConfigRecord r;
    r.line(fieldSpec(c.field).line) = c.value;
    LineDialogue d("config", r, false);
    d.answer(AnswerLine(".go " + std::to_string(c.field)));
    EXPECT_EQ(d.prompt(), c.prompt);
    expectWithin(d.prompt(), 79);
  }
}

TEST_F(Dialogue, ARefusalAsksAgainInShort) {
  say(".go 4");
  EXPECT_EQ(say("3"), "Refused: \"3\" is not 1 or 2\n");
  EXPECT_EQ(d.prompt(), "4 again, 1: ");
  EXPECT_EQ(say("x"), "Refused: \"X\" is not 1 or 2\n");
  EXPECT_EQ(d.prompt(), "4 again, 1: ");
  say("?");
  EXPECT_EQ(d.prompt(), "4 Modem Port (1 or 2), 1: ");
  say("3");
  EXPECT_EQ(say("2"), "");
  EXPECT_EQ(d.prompt(), "5 Modem Speed (300 or 2400) baud, 2400: ");
}

// What the echo of an answer does not tell: the capitals it was stored in, the blanks dropped.
TEST_F(Dialogue, AnAnswerStoredOtherwiseThanTypedIsSaid) {
  const struct {
    int field;
    std::string answer, said;
  } cases[] = {
      {6, "y", "Stored as Y.\n"},
      {6, "Y", ""},
      {5, " 300 ", "Stored as 300.\n"},
      {5, "1200", ""},
      {1, "5551234  ", "Stored as 5551234.\n"},
      {1, "555 1234", ""},
      {2, "=  ", "Stored as empty.\n"},
      {2, "=", ""},
      {2, "=.save", "Stored as .SAVE.\n"},
      {2, "\xc3\xa9t\xc3\xa9", "Stored as \xc3\xa9T\xc3\xa9.\n"},
      {2, "\xc3\x89T\xc3\x89", ""},  // É is stored as the code page's É
      {2, "", ""},                   // Enter kept it: nothing typed
  };
  for (const auto& c : cases) {
    LineDialogue lines("config", valid(), false);
    lines.answer(AnswerLine(".go " + std::to_string(c.field)));
    EXPECT_EQ(lines.answer(AnswerLine(c.answer)).text, c.said) << c.answer;
    EXPECT_EQ(lines.field(), c.field + 1) << c.answer;
  }
}

TEST_F(Dialogue, AnAnswerIsTakenAsSetTakesItAndChecked) {
  EXPECT_EQ(say("555 1234"), "");
  EXPECT_EQ(d.field(), 2);
  EXPECT_EQ(d.record().line(1), "555 1234");
  say(".go 4");
  EXPECT_EQ(say("3"), "Refused: \"3\" is not 1 or 2\n");
  EXPECT_EQ(d.field(), 4);
  EXPECT_EQ(say("2"), "");
  say(" 300 ");  // the modem speed trimmed at both ends
  EXPECT_EQ(d.record().line(5), "300");
  say("t");  // typed letters are capitals
  EXPECT_EQ(d.record().line(6), "T");
  EXPECT_EQ(say("\xe2\x82\xac"),
            "Refused: the value holds '\xe2\x82\xac' (U+20AC), which code page 437 lacks\n");
  EXPECT_EQ(say("ab\tc"), "Refused: the value holds the control character U+0009\n");
  say(".go 10");
  EXPECT_EQ(say(std::string(26, 'A')),
            "Refused: \"" + std::string(26, 'A') + "\" is wider than the field (25 characters)\n");
  EXPECT_EQ(say(std::string(50, 'A')),
            "Refused: \"" + std::string(40, 'A') +
                "\"... is wider than the field\n(25 characters)\n");  // within 79 columns
  EXPECT_EQ(say("..\\NEW.DAT"), "");  // a dot and no letter: a value
  EXPECT_EQ(d.record().line(10), "..\\NEW.DAT");
  EXPECT_EQ(d.record().line(12), "hidden 12");
}

TEST_F(Dialogue, EnterKeepsTheValueAsTheFormsEnterChecksIt) {
  ConfigRecord r = valid();
  r.line(1) = "555123   ";
  r.line(5) = " 300 ";
  r.line(7) = "y";
  r.line(2) = "kept  ";
  LineDialogue lines("config", r, false);
  EXPECT_EQ(lines.answer(AnswerLine("")).text,
            "Refused: \"555123\" is shorter than 7 characters\n");
  lines.answer(AnswerLine("=5551234"));
  EXPECT_EQ(lines.answer(AnswerLine("   ")).text, "");  // blanks only keep it as well, unsaid
  EXPECT_EQ(lines.record().line(2), "kept");            // without its trailing blanks
  lines.answer(AnswerLine(".go 5"));
  EXPECT_EQ(lines.answer(AnswerLine("")).text, "");
  EXPECT_EQ(lines.record().line(5), "300");
  lines.answer(AnswerLine(".go 7"));
  EXPECT_EQ(lines.answer(AnswerLine("")).text,
            "Refused: \"y\" is not N or Y (capital letters only)\n");
  EXPECT_EQ(lines.answer(AnswerLine("y")).text, "Stored as Y.\n");  // typed over
}

TEST_F(Dialogue, EqualsTakesTheRestAsTheValueEvenACommand) {
  say(".go 10");
  say("=.save");
  EXPECT_EQ(d.record().line(10), ".SAVE");
  say("<");
  EXPECT_EQ(say("="), "");
  EXPECT_EQ(d.record().line(10), "");
  say(".go 1");
  EXPECT_EQ(say("="), "Refused: \"\" is shorter than 7 characters\n");
  EXPECT_EQ(say("=<"), "Refused: \"<\" is shorter than 7 characters\n");
}

TEST_F(Dialogue, BackStoresNothingAndWrapsBeforeTheFirstField) {
  EXPECT_EQ(say("<"), "");
  EXPECT_EQ(d.field(), 11);
  say("<");
  EXPECT_EQ(d.field(), 10);
  EXPECT_EQ(d.record(), valid());
}

TEST_F(Dialogue, AfterTheLastFieldBackToTheFirst) {
  say(".go 11");
  EXPECT_EQ(say(""), "Field 11 was the last; back to 1.\n.save writes config and ends.\n");
  EXPECT_EQ(d.field(), 1);
  say(".go 11");
  EXPECT_EQ(say("out"),
            "Stored as OUT.\nField 11 was the last; back to 1.\n.save writes config and ends.\n");
}

TEST_F(Dialogue, GoReachesAnyFieldUncheckedOrSaysWhy) {
  ConfigRecord r;
  LineDialogue empty("config", r, false);
  EXPECT_EQ(empty.answer(AnswerLine(".go speed")).text, "");  // field 1 left unchecked
  EXPECT_EQ(empty.field(), 5);
  EXPECT_EQ(empty.answer(AnswerLine(".GO 4")).text, "");
  EXPECT_EQ(empty.field(), 4);
  EXPECT_EQ(empty.answer(AnswerLine(".go   response-path  ")).text, "");
  EXPECT_EQ(empty.field(), 11);
  EXPECT_EQ(empty.answer(AnswerLine(".go 12")).text, "No field \"12\"; try 1 to 11 or a word.\n");
  EXPECT_EQ(empty.answer(AnswerLine(".go")).text, ".go needs a field: 1 to 11 or a word.\n");
  EXPECT_EQ(empty.answer(AnswerLine(".go modem")).text, "\"modem\" fits fields 4 and 5.\n");
  EXPECT_EQ(empty.field(), 11);
}

TEST_F(Dialogue, ListShowsEachValueAndWhatItWasChangedFrom) {
  say("=5550000");
  say("=");
  say("=call");
  const std::string list = say(".list");
  EXPECT_EQ(list,
            "1 Primary Telco Number, 5550000, was 5551234\n"
            "2 Secondary Telco Number, empty\n"
            "3 Tertiary Telco Number, CALL, was empty\n"
            "4 Modem Port (1 or 2), 1\n"
            "5 Modem Speed (300 or 2400) baud, 2400\n"
            "6 Audio Monitor (Y/N), N\n"
            "7 Video Call Progress Monitor (Y/N), Y\n"
            "8 Terminal ID, TERMINAL0001\n"
            "9 Display Transactions (Y/N), N\n"
            "10 Inquiry File Pathname, ..\\IN.DAT\n"
            "11 Response File Pathname, OUT.DAT\n");
  EXPECT_EQ(d.field(), 4);
  EXPECT_EQ(say(".LIST"), list);
}

// The help word for word is the end-to-end test's; here what may vary: the spellings, the field's
// rule, and the file's name.
TEST_F(Dialogue, HelpGivesTheFieldsRuleThenTheCommandsNamingTheFile) {
  const std::string help = say("?");
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 11) << help;
  EXPECT_TRUE(help.starts_with("Field 1 takes 7 to 25 characters.\nAnswer with")) << help;
  expectWithin(help, 40);
  EXPECT_EQ(say(".help"), help);
  EXPECT_EQ(say(".Help "), help);
  EXPECT_EQ(d.field(), 1);
  say(".go 6");
  EXPECT_TRUE(say("?").starts_with("Field 6 takes N, Y or T.\n"));
  LineDialogue other("/etc/setup/site.cfg", valid(), false);
  const std::string named = other.answer(AnswerLine("?")).text;
  EXPECT_NE(named.find("  .save      write /etc/setup/site.cfg and end\n"), std::string::npos);
}

// A command mistyped by up to two letters' change is named; none that a change would replace
// whole, and none where two are as near.
TEST_F(Dialogue, AnUnknownCommandSuggestsTheNearestOne) {
  const struct {
    std::string typed, said;
  } cases[] = {
      {".sve", "Unknown command .sve; did you mean .save?\n"},
      {".SVE", "Unknown command .SVE; did you mean .save?\n"},
      {".sa", "Unknown command .sa; did you mean .save?\n"},
      {".qiut", "Unknown command .qiut; did you mean .quit?\n"},
      {".lsit", "Unknown command .lsit; did you mean .list?\n"},
      {".hlep", "Unknown command .hlep; did you mean .help?\n"},
      {".gp 4", "Unknown command .gp 4; did you mean .go?\n"},
      {".save now", "Unknown command .save now; did you mean .save?\n"},
      {".xyz", "Unknown command .xyz; ? lists them.\n"},
      {".x", "Unknown command .x; ? lists them.\n"},
      {".sit", "Unknown command .sit; ? lists them.\n"},  // .list and .quit alike
      {".x\t", "Unknown command .x^I; ? lists them.\n"},
      {"." + std::string(50, 'a'),
       "Unknown command ." + std::string(39, 'a') + "...; ? lists them.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(say(c.typed), c.said) << c.typed;
  EXPECT_EQ(d.field(), 1);
  EXPECT_EQ(d.record(), valid());
}

// Arrows, Esc, F-keys: said to do nothing, nothing stored, the same field asked.
TEST_F(Dialogue, TheFormsKeysAreSaidToDoNothing) {
  for (const std::string keys : {"\x1b", "\x1b[A", "\x1bOB", "55\x1b[D1", "=\x1b[A", ".go\x1b"}) {
    EXPECT_EQ(say(keys), "The form's keys do nothing here: < goes back, .save writes.\n") << keys;
    EXPECT_EQ(d.field(), 1);
    EXPECT_EQ(d.prompt(), "1 Primary Telco Number, 5551234: ");
  }
  EXPECT_EQ(d.record(), valid());
}

TEST_F(Dialogue, SaveAndQuitEndIt) {
  say("=5559999");
  const DialogueStep save = d.answer(AnswerLine(".SAVE"));
  EXPECT_EQ(save.next, Next::kSave);
  EXPECT_EQ(d.record().line(1), "5559999");
  EXPECT_EQ(d.saved(), "Saved config: 1 field changed.\n");
  const DialogueStep quit = d.answer(AnswerLine(".quit  "));
  EXPECT_EQ(quit.next, Next::kQuit);
  EXPECT_EQ(quit.text, "Not saved; config is as it was.\n");
}

// Counted against what was loaded: a field changed and changed back is no change.
TEST_F(Dialogue, TheSaveSaysHowManyFieldsChanged) {
  EXPECT_EQ(d.saved(), "Saved config: nothing changed.\n");
  say("=5550000");
  say("=5552222");
  EXPECT_EQ(d.saved(), "Saved config: 2 fields changed.\n");
  say("<");
  say("=");
  EXPECT_EQ(d.saved(), "Saved config: 1 field changed.\n");
  say(".go 12");
  EXPECT_EQ(d.saved(), "Saved config: 1 field changed.\n");
}

// However long the file's name and values, no line passes 79 columns.
TEST(DialogueColumns, NoLinePassesSeventyNine) {
  ConfigRecord r;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) r.line(n) = " " + std::string(60, 'v') + " ";
  LineDialogue d(std::string(70, 'f') + "/config", r, true);
  std::string all = d.opening() + d.prompt() + "\n";
  const std::vector<std::string> answers = {"?", ".list", std::string(30, 'a'), "=", ".go 11",
                                            "x", ".quit"};
  for (const std::string& answer : answers) {
    all += d.answer(AnswerLine(answer)).text + d.prompt() + "\n";
  }
  all += d.saved();
  expectWithin(all, 79);
}

TEST(DialogueBell, ARefusalRingsOnlyWhereAsked) {
  LineDialogue ringing("config", ConfigRecord{}, true);
  EXPECT_EQ(ringing.answer(AnswerLine("1")).text,
            "\aRefused: \"1\" is shorter than 7 characters\n");
  EXPECT_EQ(ringing.answer(AnswerLine(".sve")).text.find('\a'), std::string::npos);
}

}  // namespace
