#pragma once
// Median, minimum and maximum of a series of samples, and how the report prints them.

#include <string>
#include <vector>

namespace bench {

struct Summary {
  bool empty = true;
  double median = 0;
  double min = 0;
  double max = 0;
};

Summary summarize(std::vector<double> samples);

// "12.3 (11.9-13.0)", or "12.3" when every sample is the same; "-" when there are none.
// `decimals` < 0 prints whole numbers with thousands separators.
std::string formatSummary(const Summary& s, int decimals);
std::string formatNumber(double value, int decimals);

}  // namespace bench
