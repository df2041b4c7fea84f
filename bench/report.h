#pragma once
// The benchmark's report: a Markdown table of every measure per subject, beside the floor and
// the ratios, then each target and whether it was met.

#include <vector>

#include "bench/run.h"

namespace bench {

// `results[s]` holds the runs of `subjects[s]`, `instructions[s]` its callgrind count; subject 0
// is ours, subject 1 (when there) the peer the ratios are taken against.
void printReport(const std::vector<Subject>& subjects,
                 const std::vector<std::vector<RunResult>>& results,
                 const std::vector<CallgrindResult>& instructions, const Options& options);

}  // namespace bench
