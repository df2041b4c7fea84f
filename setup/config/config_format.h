#pragma once
// The bytes of the configuration file: reading them into a ConfigRecord line by line, and the
// exact bytes a save writes. No file I/O here, so the loader and the fuzzer share one parser.

#include <cstddef>
#include <string>
#include <string_view>

#include "setup/config/config_load_report.h"
#include "setup/config/config_record.h"

namespace setup {

// Longest value a line may give; one byte more makes the read of that line fail.
inline constexpr std::size_t kMaxConfigValue = 32766;

// Reads the file's bytes as they arrive, in chunks of any size, into `record`. A value is stored
// only once its line has ended; the first failing line ends the reading and leaves that value and
// all later ones as they were.
//
// With a `report`, the parser also notes what it meets (line ends, NULs, a Ctrl-Z, a line too
// long), and looks at up to two bytes past the end of the values to tell how line 13 ended and
// whether anything follows. The values it gives are the same with and without a report.
// How the lines end: as the form reads them (CR, or CR LF; an LF alone is part of the value), or,
// for the rewrite of a file whose lines end in LF only, an LF alone ends a line as CR LF does.
enum class LineEnds { AsTheForm, LfToo };

class ConfigParser {
 public:
  explicit ConfigParser(ConfigRecord& record, LoadReport* report = nullptr,
                        LineEnds ends = LineEnds::AsTheForm)
      : record_(record), report_(report), lfEnds_(ends == LineEnds::LfToo) {}

  // Takes the next bytes; false once no more are wanted (13 lines read, a Ctrl-Z seen, or a line
  // failed, and with a report what follows known). Bytes after that point are never looked at.
  bool feed(std::string_view bytes);
  // The physical end of the data: a line in progress ends there.
  void finish();
  // The values are complete: later bytes change none of them.
  bool done() const { return done_; }
  // The line being read, 1..13 (14 once all are read).
  int line() const { return line_; }

 private:
  enum class State { InLine, AfterCr, AfterLf };
  // What the report still wants to see after the values are complete.
  enum class Tail { Nothing, EndOfLine13, AnyByte };
  bool take(unsigned char c);
  bool append(unsigned char c);
  void endLine();
  void noteCrEnd(bool withLf);
  void noteTail(std::string_view bytes);
  void finishTail();

  ConfigRecord& record_;
  LoadReport* report_;
  bool lfEnds_;
  std::string value_;
  int line_ = 1;
  State state_ = State::InLine;
  bool lineStarted_ = false;  // a byte of the current line has been taken
  bool done_ = false;
  Tail tail_ = Tail::Nothing;
};

// The whole data at once.
ConfigRecord parseConfigBytes(std::string_view bytes, LoadReport* report = nullptr,
                              LineEnds ends = LineEnds::AsTheForm);

// What the save writes: each value followed by CR LF, nothing else.
std::string formatConfigBytes(const ConfigRecord& record);

}  // namespace setup
