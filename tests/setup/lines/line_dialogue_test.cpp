// The dialogue's texts and moves: the prompts, the answers taken as --set takes a value, the
// checks and their reasons, the commands, and what ends it.

#include "setup/lines/line_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "setup/config/config_record.h"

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

TEST_F(Dialogue, OpensWithWhatIsEditedAndPromptsWithTheValueShown) {
  EXPECT_EQ(d.opening(),
            "Editing config: 11 fields. Enter keeps a value, .save writes the file, ? lists the "
            "commands.\n");
  EXPECT_EQ(d.prompt(), "Field 1, Primary Telco Number, now \"5551234\": ");
  say("");
  EXPECT_EQ(d.prompt(), "Field 2, Secondary Telco Number, now empty: ");
  say(".go 5");
  EXPECT_EQ(d.prompt(), "Field 5, Modem Speed (300 or 2400) baud, now \"2400\": ");
  say(".go 7");
  EXPECT_EQ(d.prompt(), "Field 7, Video Call Progress Monitor (Y/N), now \"Y\": ");
}

TEST(DialoguePrompt, ShowsTheFormsGlyphsAndCutsALongValue) {
  ConfigRecord r;
  r.line(1) =
      "A\x07"
      "B";
  r.line(2) = std::string(40, 'x');
  r.line(3) = std::string(41, 'y');
  r.line(10) = "\x82\x1b";
  LineDialogue d("config", r, false);
  EXPECT_EQ(d.prompt(),
            "Field 1, Primary Telco Number, now \"A\xe2\x80\xa2"
            "B\": ");
  d.answer(AnswerLine(".go 2"));
  EXPECT_EQ(d.prompt(), "Field 2, Secondary Telco Number, now \"" + std::string(40, 'x') + "\": ");
  d.answer(AnswerLine(".go 3"));
  EXPECT_EQ(d.prompt(),
            "Field 3, Tertiary Telco Number, now \"" + std::string(40, 'y') + "\"...: ");
  d.answer(AnswerLine(".go 10"));
  EXPECT_EQ(d.prompt(), "Field 10, Inquiry File Pathname, now \"\xc3\xa9\xe2\x86\x90\": ");
}

TEST_F(Dialogue, AnAnswerIsTakenAsSetTakesItAndChecked) {
  EXPECT_EQ(say("555 1234"), "");
  EXPECT_EQ(d.field(), 2);
  EXPECT_EQ(d.record().line(1), "555 1234");
  say(".go 4");
  EXPECT_EQ(say("3"), "Refused: \"3\" is not 1 or 2\n");
  EXPECT_EQ(d.field(), 4);
  EXPECT_EQ(d.prompt(), "Field 4, Modem Port (1 or 2), now \"1\": ");
  EXPECT_EQ(say("2"), "");
  EXPECT_EQ(say(" 300 "), "");  // the modem speed trimmed at both ends
  EXPECT_EQ(d.record().line(5), "300");
  EXPECT_EQ(say("t"), "");  // typed letters are capitals
  EXPECT_EQ(d.record().line(6), "T");
  EXPECT_EQ(say("\xe2\x82\xac"),
            "Refused: the value holds '\xe2\x82\xac' (U+20AC), which code page 437 lacks\n");
  EXPECT_EQ(say("ab\tc"), "Refused: the value holds the control character U+0009\n");
  say(".go 10");
  EXPECT_EQ(say(std::string(26, 'A')),
            "Refused: \"" + std::string(26, 'A') + "\" is wider than the field (25 characters)\n");
  EXPECT_EQ(say(std::string(50, 'A')), "Refused: \"" + std::string(40, 'A') +
                                           "\"... is wider than the field (25 characters)\n");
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
  EXPECT_EQ(lines.answer(AnswerLine("   ")).text, "");  // blanks only keep it as well
  EXPECT_EQ(lines.record().line(2), "kept");            // without its trailing blanks
  lines.answer(AnswerLine(".go 5"));
  EXPECT_EQ(lines.answer(AnswerLine("")).text, "");
  EXPECT_EQ(lines.record().line(5), "300");
  lines.answer(AnswerLine(".go 7"));
  EXPECT_EQ(lines.answer(AnswerLine("")).text,
            "Refused: \"y\" is not N or Y (capital letters only)\n");
  EXPECT_EQ(lines.answer(AnswerLine("y")).text, "");  // typed over
}

TEST_F(Dialogue, EqualsTakesTheRestAsTheValueEvenACommand) {
  say(".go 10");
  EXPECT_EQ(say("=.save"), "");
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
  EXPECT_EQ(say(""), "Field 11 was the last; back to field 1. .save writes config and ends.\n");
  EXPECT_EQ(d.field(), 1);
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
  EXPECT_EQ(empty.answer(AnswerLine(".go 12")).text,
            "No field is called \"12\"; give a number from 1 to 11 or a word of a field's name.\n");
  EXPECT_EQ(empty.answer(AnswerLine(".go")).text,
            ".go needs a field number from 1 to 11 or a word of a field's name.\n");
  EXPECT_EQ(empty.answer(AnswerLine(".go modem")).text,
            "\"modem\" fits 2 fields: field 4, Modem Port (1 or 2); field 5, Modem Speed (300 or "
            "2400) baud\n");
  EXPECT_EQ(empty.field(), 11);
}

TEST_F(Dialogue, ListShowsEachValueAndWhatItWasChangedFrom) {
  say("=5550000");
  say("=");
  say("=call");
  const std::string list = say(".list");
  EXPECT_EQ(list,
            "Field 1, Primary Telco Number: \"5550000\" (changed from \"5551234\")\n"
            "Field 2, Secondary Telco Number: empty\n"
            "Field 3, Tertiary Telco Number: \"CALL\" (changed from empty)\n"
            "Field 4, Modem Port (1 or 2): \"1\"\n"
            "Field 5, Modem Speed (300 or 2400) baud: \"2400\"\n"
            "Field 6, Audio Monitor (Y/N): \"N\"\n"
            "Field 7, Video Call Progress Monitor (Y/N): \"Y\"\n"
            "Field 8, Terminal ID: \"TERMINAL0001\"\n"
            "Field 9, Display Transactions (Y/N): \"N\"\n"
            "Field 10, Inquiry File Pathname: \"..\\IN.DAT\"\n"
            "Field 11, Response File Pathname: \"OUT.DAT\"\n");
  EXPECT_EQ(d.field(), 4);
  EXPECT_EQ(say(".LIST"), list);
}

// The nine lines word for word are the end-to-end test's; here what may vary: the spellings
// and the file's name.
TEST_F(Dialogue, HelpInNineLinesNamingTheFile) {
  const std::string help = say("?");
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 9) << help;
  EXPECT_EQ(say(".help"), help);
  EXPECT_EQ(say(".Help "), help);
  EXPECT_EQ(d.field(), 1);
  EXPECT_NE(help.find("  .save       write config and end\n"), std::string::npos);
  LineDialogue other("/etc/setup/site.cfg", valid(), false);
  const std::string named = other.answer(AnswerLine("?")).text;
  EXPECT_NE(named.find("  .save       write /etc/setup/site.cfg and end\n"), std::string::npos);
  EXPECT_NE(named.find("  .quit       end without writing /etc/setup/site.cfg\n"),
            std::string::npos);
}

TEST_F(Dialogue, AnUnknownCommandSaysHowToStoreItAsTheValue) {
  EXPECT_EQ(say(".sve"),
            "Unknown command \".sve\": ? lists the commands; =.sve stores it as the value.\n");
  EXPECT_EQ(say(".save now"),
            "Unknown command \".save now\": ? lists the commands; =.save now "
            "stores it as the value.\n");
  EXPECT_EQ(say(".x\x1b"),
            "Unknown command \".x^[\": ? lists the commands; =.x^[ stores it as "
            "the value.\n");
  EXPECT_EQ(d.field(), 1);
  EXPECT_EQ(d.record(), valid());
}

TEST_F(Dialogue, SaveAndQuitEndIt) {
  say("=5559999");
  const DialogueStep save = d.answer(AnswerLine(".SAVE"));
  EXPECT_EQ(save.next, Next::kSave);
  EXPECT_EQ(d.record().line(1), "5559999");
  EXPECT_EQ(d.saved(), "Saved config.\n");
  const DialogueStep quit = d.answer(AnswerLine(".quit  "));
  EXPECT_EQ(quit.next, Next::kQuit);
  EXPECT_EQ(quit.text, "Not saved; config is as it was.\n");
}

TEST(DialogueBell, ARefusalRingsOnlyWhereAsked) {
  LineDialogue ringing("config", ConfigRecord{}, true);
  EXPECT_EQ(ringing.answer(AnswerLine("1")).text,
            "\aRefused: \"1\" is shorter than 7 characters\n");
  EXPECT_EQ(ringing.answer(AnswerLine(".sve")).text.find('\a'), std::string::npos);
}

}  // namespace
