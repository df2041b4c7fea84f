#include "setup/config_format.h"

#include <new>

namespace setup {

namespace {
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kNul = 0x00;
constexpr unsigned char kCtrlZ = 0x1A;
}  // namespace

bool ConfigParser::feed(std::string_view bytes) {
  for (char ch : bytes) {
    if (done_) break;
    if (!take(static_cast<unsigned char>(ch))) break;
  }
  return !done_;
}

bool ConfigParser::take(unsigned char c) {
  if (c == kCtrlZ) {  // the end of the data, wherever the file physically ends
    finish();
    return false;
  }
  const State before = state_;
  state_ = State::InLine;
  if (before == State::AfterCr) {
    lineStarted_ = false;
    if (c == kLf) return true;  // the LF of a CR LF pair
  } else if (before == State::AfterLf && c == kCr) {
    return append(c);  // LF CR keeps the CR as part of the value
  }
  lineStarted_ = true;
  switch (c) {
    case kCr:
      endLine();
      if (!done_) state_ = State::AfterCr;
      return !done_;
    case kLf:
      state_ = State::AfterLf;
      return append(c);
    case kNul:
      return true;
    default:
      return append(c);
  }
}

bool ConfigParser::append(unsigned char c) {
  if (value_.size() >= kMaxConfigValue) {
    done_ = true;
    return false;
  }
  try {
    value_.push_back(static_cast<char>(c));
  } catch (const std::bad_alloc&) {
    done_ = true;
    return false;
  }
  return true;
}

void ConfigParser::endLine() {
  record_.line(line_) = std::move(value_);
  value_.clear();
  if (++line_ > ConfigRecord::kLineCount) done_ = true;
}

void ConfigParser::finish() {
  if (done_) return;
  // After a CR the line has already ended; otherwise a line that took any byte ends here, and a
  // line that took none fails, leaving its value as it was.
  if (state_ == State::AfterLf || (state_ == State::InLine && lineStarted_)) endLine();
  done_ = true;
}

ConfigRecord parseConfigBytes(std::string_view bytes) {
  ConfigRecord record;
  ConfigParser parser(record);
  if (parser.feed(bytes)) parser.finish();
  return record;
}

std::string formatConfigBytes(const ConfigRecord& record) {
  std::size_t size = 0;
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) size += record.line(n).size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (int n = 1; n <= ConfigRecord::kLineCount; ++n) {
    bytes += record.line(n);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace setup
