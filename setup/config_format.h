#pragma once
// The bytes of the configuration file: reading them into a ConfigRecord line by line, and the
// exact bytes a save writes. No file I/O here, so the loader and the fuzzer share one parser.

#include <cstddef>
#include <string>
#include <string_view>

#include "setup/config_record.h"

namespace setup {

// Longest value a line may give; one byte more makes the read of that line fail.
inline constexpr std::size_t kMaxConfigValue = 32766;

// Reads the file's bytes as they arrive, in chunks of any size, into `record`. A value is stored
// only once its line has ended; the first failing line ends the reading and leaves that value and
// all later ones as they were.
class ConfigParser {
 public:
  explicit ConfigParser(ConfigRecord& record) : record_(record) {}

  // Takes the next bytes; false once no more are wanted (13 lines read, a Ctrl-Z seen, or a line
  // failed). Bytes after that point are never looked at.
  bool feed(std::string_view bytes);
  // The physical end of the data: a line in progress ends there.
  void finish();
  bool done() const { return done_; }

 private:
  enum class State { InLine, AfterCr, AfterLf };
  bool take(unsigned char c);
  bool append(unsigned char c);
  void endLine();

  ConfigRecord& record_;
  std::string value_;
  int line_ = 1;
  State state_ = State::InLine;
  bool lineStarted_ = false;  // a byte of the current line has been taken
  bool done_ = false;
};

// The whole data at once.
ConfigRecord parseConfigBytes(std::string_view bytes);

// What the save writes: each value followed by CR LF, nothing else.
std::string formatConfigBytes(const ConfigRecord& record);

}  // namespace setup
