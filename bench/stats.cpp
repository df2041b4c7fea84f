/*
 * Reduces a series of samples to its median and range and renders numbers as report text.
 */
#include "bench/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

Summary summarize(std::vector<double> samples) {
  Summary s;
  // Returns with `empty` still true, before front() and back() would read a missing element.
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  s.empty = false;
  s.min = samples.front();
  s.max = samples.back();
  // An even count averages the middle two: 1, 2, 4, 10 gives 3.
  s.median = n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  return s;
}

std::string formatNumber(double value, int decimals) {
  char buf[64];
  if (decimals >= 0) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.0f", std::round(value));
  std::string digits = buf;
  const bool negative = !digits.empty() && digits[0] == '-';
  // With the sign left in, -123 would come out as "-,123".
  if (negative) digits.erase(0, 1);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where a multiple of three digits remains: 1234567 gets them before the 2 and
    // the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string formatSummary(const Summary& s, int decimals) {
  if (s.empty) return "-";
  const std::string median = formatNumber(s.median, decimals);
  const std::string low = formatNumber(s.min, decimals);
  const std::string high = formatNumber(s.max, decimals);
  // Compares the printed text, so a spread that rounding hides shows no range.
  if (low == high) return median;
  return median + " (" + low + "-" + high + ")";
}

}  // namespace bench
