#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "console/terminal/caps.h"

using namespace console;

namespace {

using std::string_literals::operator""s;

// The number is a character code of the PC set, not a Unicode value: on a UTF-8 locale the two
// bytes c3 a9 are expected as ch(130).
KeyString ch(unsigned char c) {
  return key::character(c);
}
// Builds a key that has no character, identified by its scan code. It is distinct from the
// character with the same number: ext(72) is the Up key, ch(72) the letter H.
KeyString ext(unsigned char scan) {
  return key::extended(scan);
}
const KeyString kEsc = ch(key::kEsc);
// The key expected for complete input that has no PC equivalent. Such input still counts as one
// key, so the tables can tell an unknown sequence from bytes that are dropped without a trace.
const KeyString kUnknown = ext(key::scan::kUnknown);

// Bytes that arrive at a time and the keys expected right after them. Empty bytes: only the
// clock moves on to `ms`.
struct Read {
  // A NUL inside the bytes needs a literal with the s suffix. A plain literal would end at the
  // NUL, and if nothing stood before it the read would turn into a mere clock step.
  std::string bytes;
  // Absolute time, not the gap since the previous read. Reads at 0, 30 and 70 are therefore 30 and
  // 40 ms apart.
  long long ms;
  // Holds just what this read releases, since run collects into a new queue for every read. A key
  // listed one read too early or too late fails the test.
  std::vector<KeyString> keys;
};

struct Case {
  const char* name;
  std::vector<Read> reads;
};

// Keys are compared through this text, so different keys need different output. The character a
// gives "97", the Up key "NUL+72" and a paste of 12 "PASTE(49,50,)". Decimal codes also keep
// control characters readable in a failure message.
std::string show(const std::deque<KeyString>& keys) {
  std::string s;
  for (const KeyString& k : keys) {
    // Has to come before the extended test: the code below prints a single byte of the key, which
    // would hide the rest of a paste.
    if (key::isPaste(k)) {
      s += "PASTE(";
      // The unsigned type makes codes above 127 print as 128 to 255; a signed char would give
      // negative numbers.
      for (unsigned char c : key::pastedCodes(k)) s += std::to_string(c) + ",";
      s += ") ";
      continue;
    }
    // An extended key carries its scan code in the second byte, after a NUL, while a character key
    // is its first byte.
    s += key::isExtended(k) ? "NUL+" + std::to_string(static_cast<unsigned char>(k[1]))
                            : std::to_string(static_cast<unsigned char>(k[0]));
    s += ' ';
  }
  return s;
}

// Runs the reads; afterwards nothing may be left waiting.
void run(KeyDecoder& decoder, const Case& c) {
  // Adds the case name to every failure below, which matters because the tables run many cases
  // through the same assertions.
  SCOPED_TRACE(c.name);
  long long last = 0;
  for (const Read& r : c.reads) {
    std::deque<KeyString> got;
    // An empty read stands for time passing without input, so it goes to expire, which releases
    // what has waited long enough. Other reads go to feed, which has to settle overdue input
    // itself before it takes the new bytes.
    if (r.bytes.empty()) {
      decoder.expire(r.ms, got);
    } else {
      decoder.feed(r.bytes, r.ms, got);
    }
    std::deque<KeyString> want(r.keys.begin(), r.keys.end());
    EXPECT_EQ(show(got), show(want)) << "after the read at " << r.ms << " ms";
    last = r.ms;
  }
  std::deque<KeyString> rest;
  // Ten seconds is beyond both the 50 ms Esc wait and the 1000 ms paste wait used in the cases.
  // Anything still held would come out here and fail the test, so a case has to list its late keys
  // in a read of its own.
  decoder.expire(last + 10'000, rest);
  EXPECT_EQ(show(rest), "") << "left over";
  // A deadline of -1 means that nothing is waiting. With nothing pending, the same decoder can be
  // used for another run whose clock starts again at 0.
  EXPECT_EQ(decoder.deadline(), -1);
}

// One key per read, each well after the previous: a table of sequences and the key each gives.
void runSequences(KeyDecoder& decoder, const std::vector<std::pair<std::string, KeyString>>& seqs) {
  // The entries are 1000 ms apart and the Esc wait ends within each step, so one entry cannot join
  // up with the next.
  long long t = 0;
  for (const auto& [bytes, k] : seqs) {
    std::deque<KeyString> got;
    decoder.feed(bytes, t, got);
    // Releases a key that was held because more bytes could have followed. Keys from both calls
    // land in the same queue, so this helper checks which key arrives but not when; timing is left
    // to the tests that use run.
    decoder.expire(t + KeyDecoder::kEscTimeoutMs, got);
    // The text leaves out the first byte, which is ESC in these tables. An entry needs at least
    // one byte, because substr(1) on an empty string throws.
    EXPECT_EQ(show(got), show({k})) << "for the bytes after ESC: " << bytes.substr(1);
    t += 1000;
  }
}

// None of these bytes starts a sequence, so the keys are due in the same read. Codes such as 3 and
// 26 come out as ordinary keys, 7f is folded into 8, and a NUL becomes the extended key 3, as a
// NUL byte already marks extended keys.
TEST(KeyDecoder, Characters) {
  const Case cases[] = {
      {"printable", {{"aZ~ 1", 0, {ch('a'), ch('Z'), ch('~'), ch(' '), ch('1')}}}},
      {"Ctrl-C, Ctrl-Z, Ctrl-\\ are keys",
       {{"\x03\x1a\x1c\x13\x11", 0, {ch(3), ch(26), ch(28), ch(19), ch(17)}}}},
      {"Tab, Enter, LF", {{"\t\r\n", 0, {ch(9), ch(13), ch(10)}}}},
      {"DEL and ^H are Backspace", {{"\x7f\x08", 0, {ch(8), ch(8)}}}},
      {"a lone NUL is Ctrl-@", {{"\0x"s, 0, {ext(3), ch('x')}}}},
  };
  for (const Case& c : cases) {
    // The empty list means no sequences from the terminal's own description, and true means that
    // the input is UTF-8.
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
}

// The wait is counted from the latest byte, not from the ESC. In the split case ESC comes at 0, [
// at 30 and A at 70: that is 70 ms after the ESC but 40 ms after the [, so it is still Up. When [A
// comes 50 ms after the ESC, the wait is over and the same bytes are three typed keys.
TEST(KeyDecoder, EscTimeoutAndSplitReads) {
  // A byte that breaks a sequence is not lost with it: ESC [1;5 followed by Enter gives the
  // unknown key and then 13. An over-long sequence reports its one key at once, and its remaining
  // bytes are swallowed up to the final byte, here the ~ before the a. That swallowing has to stop
  // at the timeout too, or later typing such as 12 at 60 ms would vanish.
  const Case cases[] = {
      {"lone Esc waits 50 ms from its byte", {{"\x1b", 0, {}}, {"", 49, {}}, {"", 50, {kEsc}}}},
      {"sequence split within the timeout", {{"\x1b", 0, {}}, {"[", 30, {}}, {"A", 70, {ext(72)}}}},
      {"split inside the parameters",
       {{"\x1b[1;", 0, {}}, {"5", 10, {}}, {"D", 20, {ext(key::scan::kCtrlLeft)}}}},
      {"bytes after the timeout are typed keys",
       {{"\x1b", 0, {}}, {"[A", 50, {kEsc, ch('['), ch('A')}}}},
      {"Esc, then a key that cannot continue completes at once",
       {{"\x1b", 0, {}}, {"\x1b", 10, {}}, {"", 60, {kEsc, kEsc}}}},
      {"several keys in one read",
       {{"\x1b[A\x1b[Bx\x1bOD", 0, {ext(72), ext(80), ch('x'), ext(75)}}}},
      {"a byte that cannot continue ends a broken sequence",
       {{"\x1b[1;5\r", 0, {kUnknown, ch(13)}}}},
      {"a new ESC ends a broken sequence", {{"\x1b[1\x1b[A", 0, {kUnknown, ext(72)}}}},
      {"a broken sequence times out as one key", {{"\x1b[1;5", 0, {}}, {"", 50, {kUnknown}}}},
      {"ESC [ alone is Alt-[", {{"\x1b[", 0, {}}, {"", 50, {ext(26)}}}},
      {"ESC O alone is Alt-O", {{"\x1bO", 0, {}}, {"", 50, {ext(24)}}}},
      {"ESC O then Enter", {{"\x1bO\r", 0, {ext(24), ch(13)}}}},
      {"unknown sequences are one key each",
       {{"\x1b[99~\x1b[?1h\x1b[1;99D\x1b[1;2;3;4D\x1b[[Z\x1b[Y",
         0,
         {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown}}}},
      {"an over-long sequence is one key, its tail swallowed",
       {{"\x1b[" + std::string(30, '1'), 0, {kUnknown}},
        {std::string(30, '2') + ";~a", 10, {ch('a')}}}},
      {"the swallowing ends with the timeout",
       {{"\x1b[" + std::string(30, '1'), 0, {kUnknown}}, {"12", 60, {ch('1'), ch('2')}}}},
  };
  for (const Case& c : cases) {
    // A new decoder for each case, so that neither a half-read sequence nor the swallowing of a
    // long one carries over.
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
}

// Whoever waits for input needs to know how long to wait, and deadline gives that as an absolute
// time. The three reads form one sequence, ESC [1~, so the keys are checked once at the end.
TEST(KeyDecoder, DeadlineFollowsTheLastByte) {
  KeyDecoder decoder({}, true);
  std::deque<KeyString> out;
  EXPECT_EQ(decoder.deadline(), -1);
  decoder.feed("\x1b", 100, out);
  // The ESC came at 100 and the wait is 50 ms, hence 150.
  EXPECT_EQ(decoder.deadline(), 150);
  decoder.feed("[1", 130, out);
  // The two bytes at 130 move the deadline to 180 instead of leaving it at 150.
  EXPECT_EQ(decoder.deadline(), 180);
  decoder.feed("~", 140, out);
  // The final byte completes the sequence, so there is nothing left to wait for.
  EXPECT_EQ(decoder.deadline(), -1);
  EXPECT_EQ(show(out), show({ext(key::scan::kHome)}));
}

// A modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl, 3 is
// Alt, and 7 is Alt with Ctrl, where Alt wins: ESC [1;7D gives 155, the Alt-Left code. With 6,
// Shift and Ctrl, Ctrl wins and gives 115.
TEST(KeyDecoder, XtermAndOtherCommonSequences) {
  // One decoder serves the whole table, so an entry that left some state behind would spoil the
  // entry after it.
  KeyDecoder decoder({}, true);
  // The modified function keys follow a pattern that helps when adding rows. F1 to F10 start at
  // 59, with Shift at 84, Ctrl at 94 and Alt at 104, so F10 gives 68, 93, 103 and 113. F11 and F12
  // stand apart at 133 and 134, and each modifier adds 2 more. In the rxvt rows the last character
  // carries the modifier: ^ is Ctrl, $ is Shift and @ is both, which counts as Ctrl.
  runSequences(
      decoder,
      {
          // Cursor keys, both forms, and the editing keys.
          {"\x1b[A", ext(72)},
          {"\x1b[B", ext(80)},
          {"\x1b[C", ext(77)},
          {"\x1b[D", ext(75)},
          {"\x1bOA", ext(72)},
          {"\x1bOB", ext(80)},
          {"\x1bOC", ext(77)},
          {"\x1bOD", ext(75)},
          {"\x1b[H", ext(71)},
          {"\x1b[F", ext(79)},
          {"\x1bOH", ext(71)},
          {"\x1bOF", ext(79)},
          {"\x1b[1~", ext(71)},
          {"\x1b[4~", ext(79)},
          {"\x1b[7~", ext(71)},
          {"\x1b[8~", ext(79)},
          {"\x1b[2~", ext(82)},
          {"\x1b[3~", ext(83)},
          {"\x1b[5~", ext(73)},
          {"\x1b[6~", ext(81)},
          {"\x1b[Z", ext(15)},
          // Function keys.
          {"\x1bOP", ext(59)},
          {"\x1bOQ", ext(60)},
          {"\x1bOR", ext(61)},
          {"\x1bOS", ext(62)},
          {"\x1b[11~", ext(59)},
          {"\x1b[15~", ext(63)},
          {"\x1b[17~", ext(64)},
          {"\x1b[21~", ext(68)},
          {"\x1b[23~", ext(133)},
          {"\x1b[24~", ext(134)},
          {"\x1b[[A", ext(59)},
          {"\x1b[[E", ext(63)},  // the Linux console
                                 // Modifier parameters: Ctrl, Alt, Shift.
          {"\x1b[1;5D", ext(115)},
          {"\x1b[1;5C", ext(116)},
          {"\x1b[1;5F", ext(117)},
          {"\x1b[6;5~", ext(118)},
          {"\x1b[1;5H", ext(119)},
          {"\x1b[5;5~", ext(132)},
          {"\x1b[1;5A", ext(141)},
          {"\x1b[1;5B", ext(145)},
          {"\x1b[2;5~", ext(146)},
          {"\x1b[3;5~", ext(147)},
          {"\x1b[1;3H", ext(151)},
          {"\x1b[1;3A", ext(152)},
          {"\x1b[5;3~", ext(153)},
          {"\x1b[1;3D", ext(155)},
          {"\x1b[1;3C", ext(157)},
          {"\x1b[1;3F", ext(159)},
          {"\x1b[1;3B", ext(160)},
          {"\x1b[6;3~", ext(161)},
          {"\x1b[2;3~", ext(162)},
          {"\x1b[3;3~", ext(163)},
          {"\x1b[1;2P", ext(84)},
          {"\x1b[1;5P", ext(94)},
          {"\x1b[1;3P", ext(104)},
          {"\x1b[21;2~", ext(93)},
          {"\x1b[21;5~", ext(103)},
          {"\x1b[21;3~", ext(113)},
          {"\x1b[23;2~", ext(135)},
          {"\x1b[24;2~", ext(136)},
          {"\x1b[23;5~", ext(137)},
          {"\x1b[24;5~", ext(138)},
          {"\x1b[23;3~", ext(139)},
          {"\x1b[24;3~", ext(140)},
          // Shift adds nothing to a cursor key; Alt wins over Ctrl, Ctrl over Shift; Meta is Alt.
          {"\x1b[1;2D", ext(75)},
          {"\x1b[1;6D", ext(115)},
          {"\x1b[1;7D", ext(155)},
          {"\x1b[1;9D", ext(155)},
          {"\x1b[1;6P", ext(94)},
          {"\x1b[1;2Z", ext(15)},
          {"\x1bO5D", ext(115)},
          {"\x1bO2P", ext(84)},  // older xterm
                                 // rxvt.
          {"\x1bOd", ext(115)},
          {"\x1bOc", ext(116)},
          {"\x1b[d", ext(75)},
          {"\x1b[3^", ext(147)},
          {"\x1b[5^", ext(132)},
          {"\x1b[11^", ext(94)},
          {"\x1b[23$", ext(135)},
          {"\x1b[11@", ext(94)},
          {"\x1b[25~", ext(86)},
          {"\x1b[34~", ext(93)},
          // Numeric keypad in application mode.
          {"\x1bOp", ch('0')},
          {"\x1bOy", ch('9')},
          {"\x1bOM", ch(13)},
          {"\x1bOk", ch('+')},
      });
}

// An Alt key is reported by the position of the key, not by its character, so x and X both give
// 45. Some literals are split after \x1b because a hex escape takes in all hex digits that follow:
// written in one piece, the a or the 1 would become part of the escape. The same split appears in
// other tables.
TEST(KeyDecoder, AltPrefix) {
  KeyDecoder decoder({}, true);
  // ESC followed by a two-byte character is one unknown key, not an unknown key and a leftover
  // byte. An ESC before a whole sequence adds Alt to it, and Alt beats a Ctrl already in the
  // parameters: ESC ESC [1;5D gives 155, as ESC [1;3D does.
  runSequences(decoder, {
                            {"\x1bq", ext(16)},
                            {"\x1bp", ext(25)},
                            {"\x1b"
                             "a",
                             ext(30)},
                            {"\x1bl", ext(38)},
                            {"\x1bz", ext(44)},
                            {"\x1bx", ext(45)},
                            {"\x1bm", ext(50)},
                            {"\x1bX", ext(45)},
                            {"\x1b"
                             "1",
                             ext(120)},
                            {"\x1b"
                             "9",
                             ext(128)},
                            {"\x1b"
                             "0",
                             ext(129)},
                            {"\x1b-", ext(130)},
                            {"\x1b=", ext(131)},
                            {"\x1b;", ext(39)},
                            {"\x1b/", ext(53)},
                            {"\x1b\x7f", ext(14)},
                            {"\x1b\t", ext(165)},
                            {"\x1b\r", ext(28)},
                            // Keys the PC has no Alt form for.
                            {"\x1b!", kUnknown},
                            {"\x1b\x01", kUnknown},
                            {"\x1b\xc3\xa9", kUnknown},
                            // An ESC in front of a sequence.
                            {"\x1b\x1b[A", ext(152)},
                            {"\x1b\x1bOP", ext(104)},
                            {"\x1b\x1b[3~", ext(163)},
                            {"\x1b\x1b[1;5D", ext(155)},
                            {"\x1b\x1b[Z", kUnknown},
                            {"\x1b\x1bOp", kUnknown},
                        });
}

// Three outcomes need to stay apart: a character in the PC set gives its code, a valid one outside
// it gives one unknown key however many bytes it has, and malformed bytes give nothing. The three
// bytes of the euro sign and the four of the emoji are therefore two keys, not seven.
TEST(KeyDecoder, TypedTextOnAUtf8Locale) {
  // The left arrow and the eighth note do have places in the PC set, at 27 and 13. Accepting them
  // would turn typed text into Esc and Enter, so they count as unknown. A malformed lead byte must
  // not take the following character with it: c3 before ( is dropped, but the ( is kept.
  const Case cases[] = {
      {"in the PC set",
       {{"\xc3\xa9\xe2\x94\x80\xc2\xa0\xc3\x9f", 0, {ch(130), ch(196), ch(255), ch(225)}}}},
      {"split across reads", {{"\xe2", 0, {}}, {"\x94", 10, {}}, {"\x80", 20, {ch(196)}}}},
      {"not in the PC set", {{"\xe2\x82\xac\xf0\x9f\x98\x80", 0, {kUnknown, kUnknown}}}},
      {"glyphs of control codes are refused",
       {{"\xe2\x86\x90\xe2\x99\xaa", 0, {kUnknown, kUnknown}}}},
      {"invalid bytes are dropped",
       {{"a\xff"
         "b\x80\xc3(\xc0\xaf",
         0,
         {ch('a'), ch('b'), ch('(')}}}},
      {"surrogates and beyond U+10FFFF",
       {{"\xed\xa0\x80\xf4\x90\x80\x80"
         "c",
         0,
         {ch('c')}}}},
      {"a truncated character is dropped at the timeout", {{"\xc3", 0, {}}, {"", 50, {}}}},
      {"a truncated character then ASCII", {{"\xe2\x94z", 0, {ch('z')}}}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
}

TEST(KeyDecoder, BytesPassThroughOnOtherLocales) {
  // With false the bytes are taken as 8-bit codes of the PC set and are not combined.
  KeyDecoder decoder({}, false);
  // The pair c3 a9, one character in the UTF-8 tests, has to stay two keys here. ESC before an
  // 8-bit code is still read as Alt, and with no Alt form for that code it gives one unknown key.
  run(decoder,
      {"8-bit codes",
       {{"\xe9\x82\xc3\xa9\x1b\xe9", 0, {ch(0xe9), ch(0x82), ch(0xc3), ch(0xa9), kUnknown}}}});
}

// A terminfo stand-in: capability name to string.
const std::map<std::string, const char*>* gCaps = nullptr;
// The lookup receives nothing but a name, so the table has to reach it through gCaps, which must
// be set before the first call. A missing name gives null, as the real tigetstr does for an absent
// capability.
const char* fakeTigetstr(const char* name) {
  auto it = gCaps->find(name);
  return it == gCaps->end() ? nullptr : it->second;
}

// Keeps the address of the caller's map in gCaps and leaves it there after returning. The map has
// to live through this call, and the lookup must not be called later without a new call to
// keysFor.
std::vector<KeySequence> keysFor(const std::map<std::string, const char*>& caps) {
  gCaps = &caps;
  return terminfoKeySequences(fakeTigetstr);
}

TEST(KeyDecoder, LinuxConsoleKeys) {
  // The list has gaps on purpose for the check below: F2, Shift-F3 and the centre key are missing
  // here, yet their sequences are expected to work.
  const std::map<std::string, const char*> linux = {
      {"kcuu1", "\x1b[A"},  {"kcud1", "\x1b[B"},  {"kcuf1", "\x1b[C"},  {"kcub1", "\x1b[D"},
      {"khome", "\x1b[1~"}, {"kend", "\x1b[4~"},  {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"},
      {"kpp", "\x1b[5~"},   {"knp", "\x1b[6~"},   {"kcbt", "\x1b[Z"},   {"kbs", "\x7f"},
      {"kf1", "\x1b[[A"},   {"kf5", "\x1b[[E"},   {"kf6", "\x1b[17~"},  {"kf10", "\x1b[21~"},
      {"kf11", "\x1b[23~"}, {"kf12", "\x1b[24~"},
  };
  KeyDecoder decoder(keysFor(linux), true);
  // Shows that the terminal's sequences add to the common forms and do not replace them: ESC [[B,
  // ESC [25~ and ESC [G are not in the table above and still give their keys.
  runSequences(decoder, {
                            {"\x1b[A", ext(72)},
                            {"\x1b[D", ext(75)},
                            {"\x1b[1~", ext(71)},
                            {"\x1b[4~", ext(79)},
                            {"\x1b[2~", ext(82)},
                            {"\x1b[3~", ext(83)},
                            {"\x1b[5~", ext(73)},
                            {"\x1b[6~", ext(81)},
                            {"\x1b[Z", ext(15)},
                            {"\x1b[[A", ext(59)},
                            {"\x1b[[B", ext(60)},
                            {"\x1b[[E", ext(63)},
                            {"\x1b[17~", ext(64)},
                            {"\x1b[21~", ext(68)},
                            {"\x1b[23~", ext(133)},
                            {"\x1b[24~", ext(134)},
                            {"\x1b[25~", ext(86)},
                            {"\x1b[G", ext(key::scan::kCentre)},
                            {"\x1b"
                             "a",
                             ext(30)},
                        });
  // Only 7f is listed as Backspace by this terminal, but ^H has to keep working as well.
  run(decoder, {"Backspace", {{"\x7f\x08", 0, {ch(8), ch(8)}}}});
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  // Sequences no common form has (a console with ESC [ M for F1, a vt52 with ESC A for Up),
  // and entries the decoder must ignore.
  const std::map<std::string, const char*> odd = {
      {"kf1", "\x1b[M"},
      {"kf2", "\x1b[N"},
      {"kf12", "\x1b[X"},
      {"kich1", "\x1b[L"},
      {"kcuu1",
       "\x1b"
       "A"},
      {"kcub1", "\x08"},
      {"khome", "\x1b[224z"},
      {"kend", reinterpret_cast<const char*>(-1)},
      {"kdch1", ""},
  };
  const std::vector<KeySequence> keys = keysFor(odd);
  // Nine capabilities go in and seven sequences come out. The kend entry is the pointer value -1,
  // which tigetstr uses for a name that is not a string capability; it has to be recognised by its
  // value and not read as text.
  EXPECT_EQ(keys.size(), 7u);  // the absent and cancelled capabilities are left out
  KeyDecoder decoder(keys, true);
  // ESC A shows the order of precedence: it would be Alt-A by the common rule, but this terminal
  // sends it for Up, so it gives 72. The lower-case form is not claimed and stays Alt-A, 30. ESC
  // [A still gives Up although kcuu1 names another sequence.
  runSequences(decoder, {
                            {"\x1b[M", ext(59)},
                            {"\x1b[N", ext(60)},
                            {"\x1b[X", ext(134)},
                            {"\x1b[L", ext(82)},
                            {"\x1b"
                             "A",
                             ext(72)},
                            {"\x1b"
                             "a",
                             ext(30)},
                            {"\x1b[224z", ext(71)},
                            {"\x1b[A", ext(72)},
                        });
  // A single byte keeps its meaning: ^H stays Backspace.
  run(decoder, {"^H", {{"\x08", 0, {ch(8)}}}});
  // The terminal's sequence is waited for as long as it can still arrive.
  run(decoder, {"split", {{"\x1b[22", 0, {}}, {"4", 30, {}}, {"z", 60, {ext(71)}}}});
}

TEST(KeyDecoder, ApplicationKeypad) {
  KeyDecoder decoder({}, true);
  // Apart from X, which stands for =, the expected code is that of the final letter minus 64: p is
  // 112 and gives 48, the digit 0, and M is 77 and gives 13. The centre key has a Ctrl form, 143,
  // but no Alt form, so Alt with it is unknown.
  runSequences(decoder, {
                            {"\x1bOM", ch(key::kEnter)},
                            {"\x1bOj", ch('*')},
                            {"\x1bOk", ch('+')},
                            {"\x1bOl", ch(',')},
                            {"\x1bOm", ch('-')},
                            {"\x1bOn", ch('.')},
                            {"\x1bOo", ch('/')},
                            {"\x1bOp", ch('0')},
                            {"\x1bOq", ch('1')},
                            {"\x1bOr", ch('2')},
                            {"\x1bOs", ch('3')},
                            {"\x1bOt", ch('4')},
                            {"\x1bOu", ch('5')},
                            {"\x1bOv", ch('6')},
                            {"\x1bOw", ch('7')},
                            {"\x1bOx", ch('8')},
                            {"\x1bOy", ch('9')},
                            {"\x1bOX", ch('=')},
                            // The centre key without NumLock: xterm, and the Linux console.
                            {"\x1bOE", ext(key::scan::kCentre)},
                            {"\x1b[E", ext(key::scan::kCentre)},
                            {"\x1b[G", ext(key::scan::kCentre)},
                            {"\x1b[1;5E", ext(143)},
                            {"\x1b[1;3E", kUnknown},
                        });
  // Keypad keys in one read, as a fast typist or a key repeat sends them.
  run(decoder, {"several", {{"\x1bOq\x1bOr\x1bOM", 0, {ch('1'), ch('2'), ch(13)}}}});
}

TEST(KeyDecoder, KeypadKeysThroughTerminfo) {
  // One terminal as its description shows it: what the capabilities say and what the keys must do
  // all the same. The two can differ, because a capability does not override a sequence that
  // already means a keypad key.
  struct Entry {
    const char* name;
    std::map<std::string, const char*> caps;
    std::vector<std::pair<std::string, KeyString>> keys;
  };
  // The sequence decides, not the capability's name: ka1 is ESC O w for the xterm entry and gives
  // 7, but ESC O q for the vt100 entry and gives 1. A capability takes effect when its sequence is
  // not a keypad form, so ka1 as ESC [112q is Home. F12 has a constant of its own because its scan
  // code does not continue the run from F1 to F10.
  const Entry entries[] = {
      // The corners are the application keypad's digit forms: they stay digits.
      {"xterm",
       {{"ka1", "\x1bOw"},
        {"ka3", "\x1bOy"},
        {"kb2", "\x1bOu"},
        {"kc1", "\x1bOq"},
        {"kc3", "\x1bOs"},
        {"kent", "\x1bOM"}},
       {{"\x1bOw", ch('7')},
        {"\x1bOy", ch('9')},
        {"\x1bOu", ch('5')},
        {"\x1bOq", ch('1')},
        {"\x1bOs", ch('3')},
        {"\x1bOM", ch(13)}}},
      {"vt100",
       {{"ka1", "\x1bOq"},
        {"ka3", "\x1bOs"},
        {"kb2", "\x1bOr"},
        {"kc1", "\x1bOp"},
        {"kc3", "\x1bOn"}},
       {{"\x1bOq", ch('1')},
        {"\x1bOs", ch('3')},
        {"\x1bOr", ch('2')},
        {"\x1bOp", ch('0')},
        {"\x1bOn", ch('.')}}},
      // A VT100 has PF1-PF4 and no other function keys: its entries name keypad 4-8 and the comma
      // kf5-kf10, and those stay the keypad keys.
      {"vt100 function keys",
       {{"kf1", "\x1bOP"},
        {"kf2", "\x1bOQ"},
        {"kf3", "\x1bOR"},
        {"kf4", "\x1bOS"},
        {"kf5", "\x1bOt"},
        {"kf6", "\x1bOu"},
        {"kf7", "\x1bOv"},
        {"kf8", "\x1bOl"},
        {"kf9", "\x1bOw"},
        {"kf10", "\x1bOx"}},
       {{"\x1bOP", ext(key::scan::kF1)},
        {"\x1bOS", ext(key::scan::kF1 + 3)},
        {"\x1bOt", ch('4')},
        {"\x1bOu", ch('5')},
        {"\x1bOv", ch('6')},
        {"\x1bOl", ch(',')},
        {"\x1bOw", ch('7')},
        {"\x1bOx", ch('8')},
        {"\x1bOy", ch('9')}}},
      // Function keys and corners with sequences of their own act as the keys printed on them.
      {"own function keys",
       {{"kf5", "\x1b[015q"}, {"kf10", "\x1b[010q"}, {"kf12", "\x1b[012q"}},
       {{"\x1b[015q", ext(key::scan::kF1 + 4)},
        {"\x1b[010q", ext(key::scan::kF1 + 9)},
        {"\x1b[012q", ext(key::scan::kF12)}}},
      {"own sequences",
       {{"ka1", "\x1b[112q"},
        {"ka3", "\x1b[121q"},
        {"kb2", "\x1b[114q"},
        {"kc1", "\x1b[133q"},
        {"kc3", "\x1b[130q"}},
       {{"\x1b[112q", ext(key::scan::kHome)},
        {"\x1b[121q", ext(key::scan::kPgUp)},
        {"\x1b[114q", ext(key::scan::kCentre)},
        {"\x1b[133q", ext(key::scan::kEnd)},
        {"\x1b[130q", ext(key::scan::kPgDn)}}},
      {"st",
       {{"ka1", "\x1b[1~"}, {"kb2", "\x1bOu"}, {"kc3", "\x1b[6~"}},
       {{"\x1b[1~", ext(key::scan::kHome)},
        {"\x1bOu", ch('5')},
        {"\x1b[6~", ext(key::scan::kPgDn)}}},
      {"linux", {{"kb2", "\x1b[G"}}, {{"\x1b[G", ext(key::scan::kCentre)}}},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    // Each entry needs its own decoder, since the terminal's sequences are fixed when it is built.
    KeyDecoder decoder(keysFor(e.caps), true);
    runSequences(decoder, e.keys);
  }
}

// Takes the codes expected after decoding, not the bytes sent: they are PC codes with control
// characters already removed. A NUL among them needs a literal with the s suffix.
KeyString paste(const std::string& codes) {
  return key::pasted(codes);
}
// This start marker and the end marker below are what a decoder recognises when it is built
// without markers of its own. A decoder given others treats these two as unknown sequences.
const std::string kStart = "\x1b[200~";
const std::string kEnd = "\x1b[201~";

TEST(KeyDecoder, BracketedPaste) {
  // Has to be longer than kMaxPasteCodes, or the case for an over-long paste would cut nothing
  // off.
  const std::string digits300(300, '7');
  // Inside a paste only the control byte itself is removed, so ESC [B leaves the text [B, and a
  // pasted line break cannot act as Enter. The quiet time of 1000 ms also counts from the last
  // byte: with text at 0 and 999 the paste is still open at 1998. Input that comes once that time
  // is up first closes the paste, so an Enter at 1000 follows it as a separate key.
  const Case cases[] = {
      {"short", {{kStart + "5551234" + kEnd, 0, {paste("5551234")}}}},
      {"keys before and after it stay keys",
       {{"a" + kStart + "12" + kEnd + "b\x1b[A", 0, {ch('a'), paste("12"), ch('b'), ext(72)}}}},
      {"too long: the first codes are kept, the rest read and dropped",
       {{kStart + digits300 + kEnd + "x",
         0,
         {paste(std::string(KeyDecoder::kMaxPasteCodes, '7')), ch('x')}}}},
      {"control characters inside are dropped, the text around them kept",
       {{kStart + "12\r\n3\t4\x1b" + "5\x1b[B6\x7f\x08\x03\0"s + "7" + kEnd,
         0,
         {paste("12345[B67")}}}},
      {"control characters alone give no key",
       {{kStart + "\r\n\t\x1b" + kEnd + "z", 0, {ch('z')}}}},
      {"the start marker split across reads",
       {{"\x1b[2", 0, {}}, {"00~1", 10, {}}, {"2" + kEnd, 20, {paste("12")}}}},
      {"the end marker split across reads",
       {{kStart + "12\x1b", 0, {}}, {"[20", 10, {}}, {"1~x", 20, {paste("12"), ch('x')}}}},
      {"a pause shorter than the quiet time keeps it open",
       {{kStart + "12", 0, {}},
        {"", 999, {}},
        {"34", 999, {}},
        {"", 1998, {}},
        {kEnd, 1998, {paste("1234")}}}},
      {"no end marker: it ends after the quiet time",
       {{kStart + "123", 0, {}}, {"", 999, {}}, {"", 1000, {paste("123")}}}},
      {"no end marker, and a key after the quiet time is a key",
       {{kStart + "1", 0, {}}, {"\r", 1000, {paste("1"), ch(13)}}}},
      {"a part of the end marker at the quiet time is dropped",
       {{kStart + "12\x1b[20", 0, {}}, {"", 1000, {paste("12")}}}},
      {"an end marker without a start is no key", {{kEnd + "x", 0, {ch('x')}}}},
      {"Esc just before a paste", {{"\x1b" + kStart + "1" + kEnd, 0, {kEsc, paste("1")}}}},
      {"a marker inside a paste is text but its ESC",
       {{kStart + "1" + kStart + "2" + kEnd, 0, {paste("1[200~2")}}}},
  };
  for (const Case& c : cases) {
    // A new decoder for each case, since an open paste would take in the keys of the next one.
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
}

TEST(KeyDecoder, BracketedPasteOfText) {
  // A character that is missing from the PC set becomes a NUL code, so it still holds its place:
  // 1, euro sign, 2, emoji arrive as four codes. Typed outside a paste, the same characters would
  // be unknown keys. Malformed bytes leave no code at all, and neither does a character still
  // incomplete when the quiet time ends.
  const Case utf8Cases[] = {
      {"mapped to the PC set as typed text is",
       {{kStart + "a\xc3\xa9\xe2\x94\x80\xc2\xa0" + kEnd, 0, {paste("a\x82\xc4\xff")}}}},
      {"a character split across reads",
       {{kStart + "\xe2\x94", 0, {}}, {"\x80" + kEnd, 10, {paste("\xc4")}}}},
      {"a character the PC set lacks is a NUL",
       {{kStart +
             "1\xe2\x82\xac"
             "2\xf0\x9f\x98\x80" +
             kEnd,
         0,
         {paste("1\0"
                "2\0"s)}}}},
      {"the glyph of a control code is a NUL",
       {{kStart + "\xe2\x86\x90\xe2\x8c\x82" + kEnd, 0, {paste("\0\0"s)}}}},
      {"invalid bytes are dropped",
       {{kStart +
             "a\xff\x80"
             "b" +
             kEnd,
         0,
         {paste("ab")}}}},
      {"a character cut off at the quiet time is dropped",
       {{kStart + "1\xe2\x94", 0, {}}, {"", 1000, {paste("1")}}}},
  };
  for (const Case& c : utf8Cases) {
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
  KeyDecoder other({}, false);
  // The locale mode changes how text bytes are read but not the removal of control characters: e9
  // and 82 pass unchanged, while the ESC before the end marker is dropped.
  run(other, {"bytes pass through on other locales",
              {{kStart + "\xe9\x82\x1b" + kEnd, 0, {paste("\xe9\x82")}}}});
}

TEST(KeyDecoder, BracketedPasteWithTheTerminalsOwnMarkers) {
  // The third argument replaces the default markers instead of adding to them. The standard pair
  // then encloses an ordinary typed 3 and each of its two markers gives an unknown key.
  KeyDecoder decoder({}, true, PasteMarkers{"\x1b[P<", "\x1b[P>"});
  run(decoder, {"own markers",
                {{"\x1b[P<12\x1b[P>" + kStart + "3" + kEnd,
                  0,
                  {paste("12"), kUnknown, ch('3'), kUnknown}}}});
}

// Wherever the reads split a paste, it arrives whole, once, when its end marker is complete.
TEST(KeyDecoder, BracketedPasteSplitAnywhere) {
  // Combines what a split can damage: both markers, a two-byte character and a control byte that
  // has to be dropped, with a key on either side to show that nothing leaks in or out.
  const std::string bytes = "x" + kStart + "1\xc3\xa9\r2" + kEnd + "y";
  // Starts at 1 and stops before the end, so neither half is empty. The string has 19 bytes, which
  // makes 18 splits.
  for (std::size_t at = 1; at < bytes.size(); ++at) {
    SCOPED_TRACE("split after " + std::to_string(at) + " bytes");
    KeyDecoder decoder({}, true);
    std::deque<KeyString> got;
    decoder.feed(bytes.substr(0, at), 0, got);
    // Ten milliseconds later is within the 50 ms wait, so a marker or character cut in two can
    // still be completed.
    decoder.feed(bytes.substr(at), 10, got);
    EXPECT_EQ(show(got), show({ch('x'),
                               paste("1\x82"
                                     "2"),
                               ch('y')}));
    EXPECT_EQ(decoder.deadline(), -1);
  }
}

TEST(KeyDecoder, AHugePasteIsReadInBoundedMemoryAndEndsOnce) {
  KeyDecoder decoder({}, true);
  std::deque<KeyString> got;
  decoder.feed(kStart, 0, got);
  const std::string chunk(4096, '5');
  // The chunks add up to 4096 times 1024 bytes, far more than a paste keeps. The clock moves by 1
  // ms per chunk, so the paste never falls quiet.
  for (int i = 0; i < 1024; ++i) decoder.feed(chunk, i, got);  // 4 MiB
  // Reaching the limit must not release the paste early, or the rest of the text would arrive as
  // further keys.
  EXPECT_TRUE(got.empty());
  // The last chunk came at 1023. Dropped bytes have to extend the wait like kept ones, otherwise a
  // long paste would time out while it is still arriving.
  EXPECT_EQ(decoder.deadline(), 1023 + KeyDecoder::kPasteTimeoutMs);
  decoder.feed(kEnd, 1024, got);
  // Stops the test if the count is wrong, because the next line reads the first element.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(key::pastedCodes(got[0]).size(), KeyDecoder::kMaxPasteCodes);
  EXPECT_EQ(decoder.deadline(), -1);
}

}  // namespace

// The keyboard protocol's forms (after CSI > 1 u), each the PC key it stands for.
TEST(KeyDecoder, KeyboardProtocolKeys) {
  namespace scan = key::scan;
  // Reused for the whole table, which also shows that the protocol's forms need no setting: they
  // are decoded beside the older ones by the same decoder.
  KeyDecoder decoder({}, true);
  // In the u forms the modifier is again 1 plus bits, here Shift 1, Alt 2, Ctrl 4, Super 8, Hyper
  // 16, Meta 32, Caps Lock 64 and Num Lock 128. So 69 is Ctrl with Caps Lock and 99;69 gives 3,
  // while 129 is Num Lock alone and changes nothing. The value 9 differs by form: it is Super
  // here, so 97;9 is unknown, but Meta on the cursor keys, where it acts as Alt.
  runSequences(
      decoder,
      {
          // Esc alone, at once: no wait for what may follow.
          {"\x1b[27u", kEsc},
          {"\x1b[27;2u", kEsc},
          {"\x1b[27;3u", kUnknown},
          // Alt with a letter, either case, with Shift, with Ctrl: its Alt scan code.
          {"\x1b[97;3u", ext(scan::kAltA)},
          {"\x1b[113;3u", ext(scan::kAltQ)},
          {"\x1b[122;3u", ext(scan::kAltZ)},
          {"\x1b[97;4u", ext(scan::kAltA)},
          {"\x1b[97;7u", ext(scan::kAltA)},
          {"\x1b[49;3u", ext(scan::kAlt1)},
          {"\x1b[48;3u", ext(scan::kAlt0)},
          {"\x1b[45;3u", ext(scan::kAltMinus)},
          {"\x1b[33;3u", kUnknown},
          {"\x1b[97;33u",
           ext(scan::kAltA)},  // Meta is Alt
                               // Ctrl with a letter: its control code; Ctrl-C is 3, no interrupt.
          {"\x1b[99;5u", ch(3)},
          {"\x1b[97;5u", ch(1)},
          {"\x1b[122;5u", ch(26)},
          {"\x1b[104;5u", ch(8)},
          {"\x1b[105;5u", ch(9)},
          {"\x1b[109;5u", ch(13)},
          {"\x1b[97;6u", ch(1)},   // Ctrl-Shift
          {"\x1b[91;5u", ch(27)},  // Ctrl-[ is Esc, as typed on the PC
          {"\x1b[92;5u", ch(28)},
          {"\x1b[93;5u", ch(29)},
          {"\x1b[54;5u", ch(30)},
          {"\x1b[45;5u", ch(31)},
          {"\x1b[50;5u", ext(scan::kCtrlAt)},
          {"\x1b[32;5u", ch(' ')},
          {"\x1b[49;5u", kUnknown},
          // Tab, Enter, Backspace with their modifiers.
          {"\x1b[9;2u", ext(scan::kShiftTab)},
          {"\x1b[9;5u", ext(scan::kCtrlTab)},
          {"\x1b[9;3u", ext(scan::kAltTab)},
          {"\x1b[13;5u", ch(10)},
          {"\x1b[13;2u", ch(13)},
          {"\x1b[13;3u", ext(scan::kAltEnter)},
          {"\x1b[127;5u", ch(127)},
          {"\x1b[127;3u", ext(scan::kAltBackspace)},
          {"\x1b[127;2u", ch(8)},
          // F1..F4 without ESC O, plain and modified.
          {"\x1b[P", ext(scan::kF1)},
          {"\x1b[Q", ext(scan::kF1 + 1)},
          {"\x1b[R", ext(scan::kF1 + 2)},
          {"\x1b[S", ext(scan::kF1 + 3)},
          {"\x1b[1;5S", ext(scan::kCtrlF1 + 3)},
          // The numeric keypad, with and without Num Lock.
          {"\x1b[57414u", ch(13)},
          {"\x1b[57414;129u", ch(13)},
          {"\x1b[57414;5u", ch(10)},
          {"\x1b[57414;3u", ext(scan::kAltKeypadEnter)},
          {"\x1b[57423u", ext(scan::kHome)},
          {"\x1b[57419u", ext(scan::kUp)},
          {"\x1b[57421u", ext(scan::kPgUp)},
          {"\x1b[57424u", ext(scan::kEnd)},
          {"\x1b[57425u", ext(scan::kIns)},
          {"\x1b[57426u", ext(scan::kDel)},
          {"\x1b[57417u", ext(scan::kLeft)},
          {"\x1b[57418u", ext(scan::kRight)},
          {"\x1b[57420u", ext(scan::kDown)},
          {"\x1b[57422u", ext(scan::kPgDn)},
          {"\x1b[57427u", ext(scan::kCentre)},
          {"\x1b[57423;5u", ext(scan::kCtrlHome)},
          {"\x1b[57426;3u", ext(scan::kAltDel)},
          {"\x1b[57399;129u", ch('0')},
          {"\x1b[57408;129u", ch('9')},
          {"\x1b[57409;129u", ch('.')},
          {"\x1b[57413u", ch('+')},
          {"\x1b[57416u", ch(',')},
          {"\x1b[57400;5u", kUnknown},
          // Caps Lock adds nothing; Super and Hyper have no PC key; nor have the
          // protocol's other keys (F13, media keys) or a non-ASCII character.
          {"\x1b[99;69u", ch(3)},
          {"\x1b[97;9u", kUnknown},
          {"\x1b[97;17u", kUnknown},
          {"\x1b[57376u", kUnknown},
          {"\x1b[57428u", kUnknown},
          {"\x1b[233;3u", kUnknown},
          {"\x1b[97;999u", kUnknown},
          // Plain text, should a terminal send it so.
          {"\x1b[97u", ch('a')},
          {"\x1b[97;2u", ch('A')},
          // The lock bits on the legacy forms: the key as without them.
          {"\x1b[1;133D", ext(scan::kCtrlLeft)},
      });
}

TEST(KeyDecoder, KeyboardProtocolSplitAndInABurst) {
  // The first case expects its last Esc in the same read, with no clock step after it. The bare
  // ESC byte would have to wait 50 ms there, but ESC [27u is complete. In the second case the
  // pieces join to 57414;129, keypad Enter with Num Lock on, which is plain Enter.
  const Case cases[] = {
      {"Esc then keys in one read: each at once",
       {{"\x1b[27ua\x1b[99;5u\x1b[27u", 0, {kEsc, ch('a'), ch(3), kEsc}}}},
      {"split inside the code", {{"\x1b[57", 0, {}}, {"414;1", 10, {}}, {"29u", 20, {ch(13)}}}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder({}, true);
    run(decoder, c);
  }
}

using Answers = std::vector<TerminalAnswer>;
// The text is empty because the expected answer records just that this reply came; the numbers in
// it are not kept. The attributes answer below works the same way, and the version answer is the
// one that carries text.
const TerminalAnswer kFlags{TerminalAnswer::Kind::kKeyboardFlags, ""};
const TerminalAnswer kAttributes{TerminalAnswer::Kind::kDeviceAttributes, ""};
TerminalAnswer version(const std::string& text) {
  return {TerminalAnswer::Kind::kVersion, text};
}

// The terminal's answers to the probe are read whenever they come, and none of them is a key.
TEST(KeyDecoder, TerminalAnswersAreNoKeys) {
  struct AnswerCase {
    const char* name;
    std::vector<Read> reads;
    Answers answers;
  };
  const std::string xtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const AnswerCase cases[] = {
      {"the protocol, then the attributes", {{"\x1b[?0u\x1b[?62;c", 0, {}}}, {kFlags, kAttributes}},
      {"the attributes alone", {{"\x1b[?62;22c", 0, {}}}, {kAttributes}},
      {"a long attributes answer", {{xtermAttributes, 0, {}}}, {kAttributes}},
      {"xterm's version, then its attributes",
       {{"\x1bP>|XTerm(379)\x1b\\" + xtermAttributes, 0, {}}},
       {version("XTerm(379)"), kAttributes}},
      {"split anywhere, among typed keys",
       {{"a\x1b[?", 0, {ch('a')}},
        {"1u\x1bP>", 10, {}},
        {"|tmux 3.3a\x1b", 20, {}},
        {"\\b\x1b[?6", 30, {ch('b')}},
        {"2c\x1b[A", 40, {ext(key::scan::kUp)}}},
       {kFlags, version("tmux 3.3a"), kAttributes}},
      {"the secondary attributes are no key either", {{"\x1b[>1;4000;29c", 0, {}}}, {}},
      {"after the attributes ESC P is Alt-P again",
       {{"\x1b[?62c\x1bP>|x\x1b\\", 0, {ext(25), ch('>'), ch('|'), ch('x'), ext(43)}}},
       {kAttributes}},
      {"ESC P that cannot be the answer is Alt-P", {{"\x1bPa", 0, {ext(25), ch('a')}}}, {}},
      {"ESC P alone is Alt-P at the timeout", {{"\x1bP", 0, {}}, {"", 50, {ext(25)}}}, {}},
      {"a version answer cut off is dropped at the timeout",
       {{"\x1bP>|XTer", 0, {}}, {"", 50, {}}, {"x", 60, {ch('x')}}},
       {}},
      {"a version answer without its end: its first 128 bytes dropped, the rest keys",
       {{"\x1bP>|" + std::string(124, 'x') + "yz", 0, {ch('y'), ch('z')}}},
       {}},
      {"the same, split: dropped alike",
       {{"\x1bP>|" + std::string(60, 'x'), 0, {}},
        {std::string(64, 'x') + "y", 10, {ch('y')}},
        {"z", 20, {ch('z')}}},
       {}},
      // A lone Esc waiting when an answer comes is Esc, whatever the gap: the answer follows it
      // at once (kitty, screen) or within the Esc wait (a link's round trip).
      {"Esc typed ahead of the protocol's flags",
       {{"\x1b", 0, {}},
        {"\x1b[?0u", 20, {kEsc}},
        {"\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c", 30, {}}},
       {kFlags, version("kitty(0.26.5)"), kAttributes}},
      {"Esc typed ahead of the attributes alone, in one read",
       {{"\x1b\x1b[?1;2c", 0, {kEsc}}},
       {kAttributes}},
      {"Esc typed ahead of the attributes, split within the Esc wait",
       {{"\x1b", 0, {}}, {"\x1b[?6", 20, {}}, {"4;1c", 40, {kEsc}}},
       {kAttributes}},
      {"Esc typed ahead of xterm's version",
       {{"\x1b", 0, {}}, {"\x1bP>|XTerm(379)\x1b\\" + xtermAttributes, 40, {kEsc}}},
       {version("XTerm(379)"), kAttributes}},
      {"Esc typed ahead of the secondary attributes",
       {{"\x1b", 0, {}}, {"\x1b[>1;4000;29c", 20, {kEsc}}},
       {}},
      {"keys typed between two answers",
       {{"\x1b[?0u\x1b", 0, {}},
        {"\x1bP>|kitty\x1b\\x", 30, {kEsc, ch('x')}},
        {"\x1b", 60, {}},
        {"\x1b[?62;c", 90, {kEsc}}},
       {kFlags, version("kitty"), kAttributes}},
      {"a late answer after the keys it came behind",
       {{"\x1b[B\t", 0, {ext(key::scan::kDown), ch(9)}}, {"\x1b[?1u\x1b[?62c", 500, {}}},
       {kFlags, kAttributes}},
  };
  for (const AnswerCase& c : cases) {
    KeyDecoder decoder({}, true);
    decoder.awaitAnswers();
    run(decoder, {c.name, c.reads});
    EXPECT_EQ(decoder.takeAnswers(), c.answers) << c.name;
    EXPECT_TRUE(decoder.takeAnswers().empty());
  }
}

TEST(KeyDecoder, WithoutAProbeEscPIsAltP) {
  KeyDecoder decoder({}, true);
  std::deque<KeyString> got;
  decoder.feed("\x1bP>|", 0, got);
  EXPECT_EQ(show(got), show({ext(25), ch('>'), ch('|')}));
  // Asked, ESC P may start the version answer until the attributes come; then it is Alt-P again.
  decoder.awaitAnswers();
  got.clear();
  decoder.feed("\x1bP>|x\x1b\\\x1b[?62c\x1bP>", 10, got);
  EXPECT_EQ(show(got), show({ext(25), ch('>')}));
  EXPECT_EQ(decoder.takeAnswers(), (std::vector<TerminalAnswer>{version("x"), kAttributes}));
}
