#include "setup/config/config_format.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace setup {

namespace {
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kNul = 0x00;
constexpr unsigned char kCtrlZ = 0x1A;

// Where the run of NUL bytes from `from` on ends, looked at 32 bytes at a time: a file of
// nothing but NULs is read at the speed of the disk, not byte by byte.
std::size_t endOfNuls(std::string_view bytes, std::size_t from) {
  constexpr std::size_t kWord = sizeof(std::uint64_t);
  std::size_t i = from;
  for (; i + 4 * kWord <= bytes.size(); i += 4 * kWord) {
    std::uint64_t w[4];
    std::memcpy(w, bytes.data() + i, sizeof w);
    if ((w[0] | w[1] | w[2] | w[3]) != 0) break;
  }
  while (i < bytes.size() && bytes[i] == '\0') ++i;
  return i;
}
}  // namespace

bool ConfigParser::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && !done_) {
    const auto c = static_cast<unsigned char>(bytes[i++]);
    // An LF that ends a line is read as the CR LF it stands for.
    if (c == kLf && lfEnds_ && state_ != State::AfterCr) {
      take(kCr);
      if (done_) {  // the end of line 13: its LF is for the tail to see
        --i;
        break;
      }
    }
    take(c);
    // The NULs after a NUL change nothing: each is dropped where the first one was.
    if (c == kNul && !done_) i = endOfNuls(bytes, i);
  }
  if (done_ && i < bytes.size()) noteTail(bytes.substr(i));
  return !done_ || tail_ != Tail::Nothing;
}

bool ConfigParser::take(unsigned char c) {
  if (c == kCtrlZ) {  // the end of the data, wherever the file physically ends
    if (report_ != nullptr) report_->ctrlZLine = line_;
    finish();
    if (report_ != nullptr) tail_ = Tail::AnyByte;
    return false;
  }
  const State before = state_;
  state_ = State::InLine;
  if (before == State::AfterCr) {
    lineStarted_ = false;
    noteCrEnd(c == kLf);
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
      if (report_ != nullptr) ++report_->lfBytes;
      state_ = State::AfterLf;
      return append(c);
    case kNul:
      if (report_ != nullptr && report_->firstNulLine == 0) report_->firstNulLine = line_;
      return true;
    default:
      return append(c);
  }
}

bool ConfigParser::append(unsigned char c) {
  if (value_.size() >= kMaxConfigValue) {
    done_ = true;
    if (report_ != nullptr) report_->overlongLine = line_;
    return false;
  }
  try {
    value_.push_back(static_cast<char>(c));
  } catch (const std::bad_alloc&) {
    done_ = true;
    if (report_ != nullptr) report_->overlongLine = line_;
    return false;
  }
  return true;
}

void ConfigParser::endLine() {
  if (report_ != nullptr && !value_.empty() && value_.back() == static_cast<char>(kLf) &&
      report_->lfEndedValues++ == 0) {
    report_->firstLfEndedLine = line_;
  }
  record_.line(line_) = std::move(value_);
  value_.clear();
  if (report_ != nullptr) report_->lines = line_;
  if (++line_ > ConfigRecord::kLineCount) {
    done_ = true;
    // The CR that ended line 13 was the last byte read; whether an LF follows is still open.
    if (report_ != nullptr) tail_ = Tail::EndOfLine13;
  }
}

void ConfigParser::noteCrEnd(bool withLf) {
  if (report_ == nullptr) return;
  if (withLf) {
    ++report_->crLfEnds;
  } else if (report_->crOnlyEnds++ == 0) {
    report_->firstCrOnlyLine = line_ - 1;
  }
}

void ConfigParser::noteTail(std::string_view bytes) {
  for (char ch : bytes) {
    if (tail_ == Tail::EndOfLine13) {
      const bool lf = static_cast<unsigned char>(ch) == kLf;
      noteCrEnd(lf);
      tail_ = Tail::AnyByte;
      if (lf) continue;
    }
    if (tail_ == Tail::AnyByte) report_->textAfterEnd = true;
    tail_ = Tail::Nothing;
    return;
  }
}

void ConfigParser::finishTail() {
  if (tail_ == Tail::EndOfLine13) noteCrEnd(false);
  tail_ = Tail::Nothing;
}

void ConfigParser::finish() {
  if (done_) {
    finishTail();
    return;
  }
  // After a CR the line has already ended; otherwise a line that took any byte ends here, and a
  // line that took none fails, leaving its value as it was.
  if (state_ == State::AfterCr) {
    noteCrEnd(false);
  } else if (state_ == State::AfterLf || (state_ == State::InLine && lineStarted_)) {
    if (report_ != nullptr) report_->unendedLastLine = true;
    endLine();
    tail_ = Tail::Nothing;  // the data ended here: nothing follows
  }
  done_ = true;
}

ConfigRecord parseConfigBytes(std::string_view bytes, LoadReport* report, LineEnds ends) {
  ConfigRecord record;
  ConfigParser parser(record, report, ends);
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
