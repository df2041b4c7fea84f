/*
 * Scans the program's output for four control sequences, answering the two queries and counting
 * pushes and pops. The tail kept between calls lets a sequence split over two writes be
 * recognised.
 */
#include "testkit/probe_answers.h"

#include <algorithm>
#include <cstddef>

namespace testkit {

namespace {

constexpr std::string_view kAskFlags = "\x1b[?u";
constexpr std::string_view kAskVersion = "\x1b[>0q";
constexpr std::string_view kPush = "\x1b[>1u";
constexpr std::string_view kPop = "\x1b[<u";

}  // namespace

std::string ProbeAnswers::answer(std::string_view output) {
  const std::string text = tail_ + std::string(output);
  std::string replies;
  // Every query that ends in the new bytes, in the order written.
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\x1b') continue;
    std::string_view rest = std::string_view(text).substr(at);
    auto is = [&](std::string_view q) {
      // A match must end beyond the old tail, or it was handled last time: a four-byte flags query
      // filling the tail is not answered twice.
      return rest.starts_with(q) && at + q.size() > tail_.size();
    };
    if (is(kAskFlags)) {
      // Uses the depth reached so far, so a push earlier in the same output already gives 1.
      if (traits_.keyboardProtocol) replies += "\x1b[?" + std::to_string(flags()) + "u";
    } else if (is(kAskVersion)) {
      if (!traits_.version.empty()) replies += "\x1bP>|" + traits_.version + "\x1b\\";
    } else if (is(kPush)) {
      ++depth_;
      ++pushes_;
    } else if (is(kPop)) {
      depth_ = std::max(depth_ - 1, 0);
      ++pops_;
    }
  }
  // Enough to hold the start of the longest query.
  const std::size_t keep = std::min<std::size_t>(text.size(), 4);
  tail_ = text.substr(text.size() - keep);
  return replies;
}

}  // namespace testkit
