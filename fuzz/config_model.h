#pragma once
// The reading rules of the configuration file written out plainly, as the answer the loader must
// give, and the bytes of a test file described compactly: literal bytes, long runs of one byte and
// holes (a sparse file's ranges that read as NULs without being stored).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/config/config_record.h"

namespace model {

// A stretch of the file: bytes as stored, or `zeros` NULs that need not be stored (a hole).
struct Piece {
  std::string bytes;
  std::uint64_t zeros = 0;
};
using FileData = std::vector<Piece>;

// The data of a description: bytes stand for themselves but for 0xFE, which takes the next byte
// k: with its top bit set, the byte after k repeated ((k & 0x7F) + 1) * 256 times; otherwise a
// hole of kHoleSizes[k % 16] bytes. Gives how many description bytes it used in `used`.
inline constexpr std::uint64_t kHoleSizes[16] = {
    1,     2,     511,      4095,     4096,       4097,       8192,       12288,
    65536, 65537, 1u << 20, 1u << 24, 1ull << 30, 1ull << 34, 1ull << 40, 24576};
inline FileData decodeFile(std::string_view d) {
  FileData data;
  auto bytes = [&]() -> std::string& {
    if (data.empty() || data.back().zeros != 0) data.push_back({});
    return data.back().bytes;
  };
  for (std::size_t i = 0; i < d.size(); ++i) {
    const auto c = static_cast<unsigned char>(d[i]);
    if (c != 0xFE || i + 1 >= d.size()) {
      bytes() += static_cast<char>(c);
      continue;
    }
    const auto k = static_cast<unsigned char>(d[++i]);
    if (k & 0x80) {
      if (i + 1 >= d.size()) break;
      bytes().append((static_cast<std::size_t>(k & 0x7F) + 1) * 256, d[++i]);
    } else {
      data.push_back({{}, kHoleSizes[k % 16]});
    }
  }
  return data;
}

// Writes `data` to the file `path`, leaving its holes unwritten.
inline void writeFile(const std::string& path, const FileData& data) {
  auto check = [](bool ok, const char* what) {
    if (!ok) {
      std::perror(what);
      std::abort();
    }
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  check(fd >= 0, "create the file");
  std::uint64_t end = 0;
  for (const Piece& p : data) {
    if (p.zeros != 0) {
      end += p.zeros;
      continue;
    }
    for (std::size_t done = 0; done < p.bytes.size();) {
      const ssize_t n = ::pwrite(fd, p.bytes.data() + done, p.bytes.size() - done,
                                 static_cast<off_t>(end + done));
      check(n > 0, "write the file");
      done += static_cast<std::size_t>(n);
    }
    end += p.bytes.size();
  }
  check(::ftruncate(fd, static_cast<off_t>(end)) == 0, "set the file's length");
  check(::close(fd) == 0, "close the file");
}

// The file's bytes one by one, up to the end of its data: the physical end or the first Ctrl-Z.
class Reader {
 public:
  explicit Reader(const FileData& data) : data_(data) {}

  // The next byte; false once the data has ended.
  bool take(unsigned char& c) {
    last_ = {piece_, offset_};
    while (piece_ < data_.size() && offset_ == length(piece_)) {
      ++piece_;
      offset_ = 0;
    }
    if (ended_ || piece_ == data_.size()) return false;
    c = data_[piece_].zeros != 0 ? 0 : static_cast<unsigned char>(data_[piece_].bytes[offset_]);
    if (c == 0x1A) {
      ended_ = true;
      return false;
    }
    ++offset_;
    return true;
  }
  // Puts the byte just taken back.
  void putBack() {
    piece_ = last_.piece;
    offset_ = last_.offset;
  }
  // Takes up to `max` stored bytes that follow, stopping before a CR, LF, NUL or Ctrl-Z: the
  // ordinary bytes of a line, taken together so that long lines cost little.
  std::string_view takeOrdinary(std::size_t max) {
    if (ended_ || piece_ >= data_.size() || data_[piece_].zeros != 0) return {};
    const std::string& b = data_[piece_].bytes;
    const std::size_t from = static_cast<std::size_t>(offset_);
    std::size_t end = std::min(b.size(), from + std::min(max, b.size()));
    for (const char stop : {'\r', '\n', '\0', '\x1a'}) {
      const void* hit = std::memchr(b.data() + from, stop, end - from);
      if (hit != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(hit) - b.data());
    }
    std::string_view run(b.data() + offset_, end - offset_);
    offset_ = end;
    return run;
  }
  // Drops the NULs that follow, a whole hole at once.
  void dropNuls() {
    for (;;) {
      while (piece_ < data_.size() && offset_ == length(piece_)) {
        ++piece_;
        offset_ = 0;
      }
      if (piece_ == data_.size()) return;
      if (data_[piece_].zeros != 0) {
        offset_ = data_[piece_].zeros;
      } else if (data_[piece_].bytes[offset_] == '\0') {
        ++offset_;
      } else {
        return;
      }
    }
  }

 private:
  std::uint64_t length(std::size_t p) const {
    return data_[p].zeros != 0 ? data_[p].zeros : data_[p].bytes.size();
  }
  struct Position {
    std::size_t piece = 0;
    std::uint64_t offset = 0;
  };
  const FileData& data_;
  std::size_t piece_ = 0;
  std::uint64_t offset_ = 0;
  Position last_;
  bool ended_ = false;
};

inline constexpr std::size_t kLongestValue = 32766;

// One line: its value, or nothing when the read fails.
inline std::optional<std::string> readLine(Reader& in) {
  constexpr unsigned char kCr = 0x0D, kLf = 0x0A;
  std::string value;
  auto append = [&](unsigned char c) {
    if (value.size() == kLongestValue) return false;
    value += static_cast<char>(c);
    return true;
  };
  unsigned char c;
  if (!in.take(c)) return std::nullopt;
  for (;;) {
    if (c == kCr) {
      unsigned char next;
      if (in.take(next) && next != kLf) in.putBack();
      return value;
    }
    if (c == kLf) {
      if (!append(c)) return std::nullopt;
      unsigned char next;
      if (in.take(next)) {
        if (next != kCr) {
          in.putBack();
        } else if (!append(next)) {
          return std::nullopt;
        }
      }
    } else if (c == 0) {
      in.dropNuls();
    } else {
      if (!append(c)) return std::nullopt;
      // One byte past the limit is enough to fail the read.
      const std::string_view run = in.takeOrdinary(kLongestValue - value.size() + 1);
      if (value.size() + run.size() > kLongestValue) return std::nullopt;
      value += run;
    }
    if (!in.take(c)) return value;
  }
}

// The record the load must give for a file holding `data`.
inline setup::ConfigRecord load(const FileData& data) {
  setup::ConfigRecord record;
  Reader in(data);
  for (int n = 1; n <= setup::ConfigRecord::kLineCount; ++n) {
    std::optional<std::string> value = readLine(in);
    if (!value) break;
    record.line(n) = std::move(*value);
  }
  return record;
}

}  // namespace model
