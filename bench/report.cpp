#include "bench/report.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/byte_floor.h"
#include "bench/stats.h"

namespace bench {

namespace {

// Every sample of one measure, pooled over the runs.
std::vector<double> pooled(const std::vector<RunResult>& runs,
                           const std::function<std::vector<double>(const RunResult&)>& pick) {
  std::vector<double> out;
  for (const RunResult& r : runs) {
    // A failed run may have stopped before some fields were filled, so none of its figures are
    // used. Samples weigh equally: two good runs of 20 keys give 40 values, not two averages.
    if (!r.ok) continue;
    const auto v = pick(r);
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

// For measures with one figure per run: the figure is wrapped in a one-element vector so that
// pooled can serve both overloads.
Summary measure(const std::vector<RunResult>& runs, double RunResult::*field) {
  return summarize(pooled(runs, [field](const RunResult& r) { return std::vector{r.*field}; }));
}

// For measures with many samples per run; the type of the member pointer selects the overload.
Summary measure(const std::vector<RunResult>& runs, std::vector<double> RunResult::*field) {
  return summarize(pooled(runs, [field](const RunResult& r) { return r.*field; }));
}

// Medians of 300 and 250 give 1.2, shown with two decimals. A missing side or a zero divisor gives
// "-" instead of a division.
std::string ratio(const Summary& a, const Summary& b) {
  if (a.empty || b.empty || b.median == 0) return "-";
  return formatNumber(a.median / b.median, 2) + "x";
}

// Appends " text |" to a Markdown table line.
void addCell(std::string* line, const std::string& text) {
  line->append(" ").append(text).append(" |");
}

// The table: one column per subject, then the floor and the ratios for us.
void printTable(const std::vector<Subject>& subjects,
                const std::vector<std::vector<RunResult>>& results,
                const std::vector<CallgrindResult>& instructions, const Options& options) {
  // `get` receives one subject's runs and its index; only the callgrind row needs the index,
  // because its figures are not in RunResult. An unset `floor` means the measure has no lower
  // bound to show.
  struct Row {
    std::string name;
    std::function<Summary(const std::vector<RunResult>&, size_t)> get;
    int decimals;
    std::function<Summary()> floor;
  };
  const auto& ours = results[0];
  // A second subject that is also ours is no peer, so the dialog column is then left out.
  const bool haveDialog = subjects.size() > 1 && !subjects[1].ours;
  // The member pointer is captured by value because the returned function is called later, from
  // the row loop.
  auto fromRuns = [](double RunResult::*f) {
    return [f](const std::vector<RunResult>& r, size_t) { return measure(r, f); };
  };
  auto fromSeries = [](std::vector<double> RunResult::*f) {
    return [f](const std::vector<RunResult>& r, size_t) { return measure(r, f); };
  };
  // Whole seconds are shown without decimals and others with one, so 10 gives "10 s" and 2.5 gives
  // "2.5 s".
  const std::string idleSpan =
      formatNumber(options.idleSeconds,
                   options.idleSeconds == std::floor(options.idleSeconds) ? 0 : 1) +
      " s";
  // The floor column is taken from our runs only, while the second row shows each subject the
  // floor of its own screen. The "bytes / its floor" row summarizes the ratio of each key press,
  // which can differ from the ratio of the two medians. A typed character has a fixed floor of one
  // byte, the length of one ASCII character.
  const std::vector<Row> rows = {
      {"First screen, bytes", fromRuns(&RunResult::firstBytes), -1,
       [&] { return measure(ours, &RunResult::ownFloor); }},
      {"Floor of the screen shown, bytes", fromRuns(&RunResult::ownFloor), -1, nullptr},
      {"First screen, ms", fromRuns(&RunResult::firstMs), 2, nullptr},
      {"Typed character, bytes", fromSeries(&RunResult::charBytes), -1,
       [] { return summarize({1.0}); }},
      {"Typed character, ms", fromSeries(&RunResult::charMs), 3, nullptr},
      {"Next field, bytes", fromSeries(&RunResult::moveBytes), -1,
       [&] { return measure(ours, &RunResult::moveFloor); }},
      {"Next field, bytes / its floor", fromSeries(&RunResult::moveRatio), 2, nullptr},
      {"Next field, ms", fromSeries(&RunResult::moveMs), 3, nullptr},
      {"Waiting " + idleSpan + ", CPU ms", fromRuns(&RunResult::idleCpuMs), 3, nullptr},
      {"Waiting " + idleSpan + ", wakeups", fromRuns(&RunResult::idleSwitches), -1, nullptr},
      {"Esc to exit, ms", fromRuns(&RunResult::escMs), 1, nullptr},
      {"Peak RSS, MB", fromRuns(&RunResult::rssMb), 2, nullptr},
      {"Instructions, paint and exit (callgrind)",
       [&](const std::vector<RunResult>&, size_t s) {
         // There is one count per subject, so it becomes a summary of a single sample; a failed
         // count becomes an empty one.
         return instructions[s].ok ? summarize({instructions[s].instructions}) : Summary{};
       },
       -1, nullptr},
  };

  // Header, rule and rows must gain their columns in the same order and under the same haveDialog
  // test, or the table breaks. With dialog as the only other subject that makes six columns.
  std::string header = "| Measure |";
  std::string rule = "|---|";
  for (const Subject& s : subjects) {
    addCell(&header, s.name);
    rule += "---|";
  }
  addCell(&header, "floor");
  rule += "---|";
  if (haveDialog) {
    addCell(&header, "ours / dialog");
    rule += "---|";
  }
  addCell(&header, "ours / floor");
  rule += "---|";
  std::printf("%s\n%s\n", header.c_str(), rule.c_str());
  for (const Row& row : rows) {
    std::string line = "|";
    addCell(&line, row.name);
    std::vector<Summary> values;
    for (size_t s = 0; s < subjects.size(); ++s) {
      values.push_back(row.get(results[s], s));
      addCell(&line, formatSummary(values.back(), row.decimals));
    }
    // Without a floor function the summary is empty, and the last column then shows "-".
    const Summary floor = row.floor ? row.floor() : Summary{};
    addCell(&line, formatSummary(floor, row.decimals));
    if (haveDialog) addCell(&line, ratio(values[0], values[1]));
    addCell(&line, ratio(values[0], floor));
    std::printf("%s\n", line.c_str());
  }
  {
    // The first screen with REP, for reference only: targets are against the floor without it.
    std::vector<double> rep;
    // ownFloor was computed without REP, so this floor is worked out again from the stored screen;
    // `{true}` sets `rep`.
    for (const RunResult& r : ours) {
      if (r.ok) rep.push_back(static_cast<double>(firstScreenFloor(r.firstScreen, {true})));
    }
    std::printf("\nFloor of our first screen with REP (any character): %s bytes\n",
                formatSummary(summarize(rep), -1).c_str());
  }
}

// The targets, each with the figures it was judged on.
void printTargets(const std::vector<Subject>& subjects,
                  const std::vector<std::vector<RunResult>>& results,
                  const std::vector<CallgrindResult>& instructions, const Options& options) {
  const auto& ours = results[0];
  const bool haveDialog = subjects.size() > 1 && !subjects[1].ours;
  std::printf("\nTargets:\n");
  auto verdict = [](bool known, bool met) { return !known ? "unknown" : met ? "met" : "not met"; };
  const Summary firstBytes = measure(ours, &RunResult::firstBytes);
  const Summary firstFloor = measure(ours, &RunResult::ownFloor);
  const Summary firstMs = measure(ours, &RunResult::firstMs);
  const Summary dialogMs = haveDialog ? measure(results[1], &RunResult::firstMs) : Summary{};
  const Summary charBytes = measure(ours, &RunResult::charBytes);
  const Summary moveRatio = measure(ours, &RunResult::moveRatio);
  const Summary moveBytes = measure(ours, &RunResult::moveBytes);
  const Summary idleCpu = measure(ours, &RunResult::idleCpuMs);
  const Summary idleWake = measure(ours, &RunResult::idleSwitches);
  const Summary escMs = measure(ours, &RunResult::escMs);
  const Summary rss = measure(ours, &RunResult::rssMb);
  const Summary dialogRss = haveDialog ? measure(results[1], &RunResult::rssMb) : Summary{};
  bool allSaved = !ours.empty();
  for (const RunResult& r : ours) allSaved = allSaved && r.ok && r.saved;
  const bool instrKnown = haveDialog && instructions[0].ok && instructions[1].ok;

  std::printf("- First screen at most 1.2x its floor in bytes (%s / %s): %s\n",
              formatNumber(firstBytes.median, -1).c_str(),
              formatNumber(firstFloor.median, -1).c_str(),
              verdict(!firstBytes.empty, firstBytes.median <= 1.2 * firstFloor.median));
  std::printf("- First screen in at most half of dialog's time (%s ms / %s ms): %s\n",
              formatNumber(firstMs.median, 2).c_str(), formatNumber(dialogMs.median, 2).c_str(),
              verdict(!firstMs.empty && !dialogMs.empty, firstMs.median <= 0.5 * dialogMs.median));
  std::printf("- Typed character at most 2 bytes, median (%s): %s\n",
              formatNumber(charBytes.median, 1).c_str(),
              verdict(!charBytes.empty, charBytes.median <= 2));
  std::printf("- Next field at most 1.3x its floor, median (%sx, worst %sx): %s\n",
              formatNumber(moveRatio.median, 2).c_str(), formatNumber(moveRatio.max, 2).c_str(),
              verdict(!moveRatio.empty, moveRatio.median <= 1.3));
  std::printf("- Next field at most 42 bytes, median (%s): %s\n",
              formatNumber(moveBytes.median, -1).c_str(),
              verdict(!moveBytes.empty, moveBytes.median <= 42));
  std::printf("- Waiting for a key: 0 ms CPU and no wakeups in %.0f s (worst %s ms, %s): %s\n",
              options.idleSeconds, formatNumber(idleCpu.max, 3).c_str(),
              formatNumber(idleWake.max, -1).c_str(),
              verdict(!idleCpu.empty, idleCpu.max == 0 && idleWake.max == 0));
  std::printf("- Esc to exit, file saved, at most 60 ms, median (%s ms, worst %s ms%s): %s\n",
              formatNumber(escMs.median, 1).c_str(), formatNumber(escMs.max, 1).c_str(),
              allSaved ? ", saved every run" : ", NOT saved as expected",
              verdict(!escMs.empty, escMs.median <= 60 && allSaved));
  for (std::size_t s = 1; s < subjects.size(); ++s) {
    if (!subjects[s].keyboardProtocol) continue;
    const Summary protocolEsc = measure(results[s], &RunResult::escMs);
    std::printf(
        "- Esc to exit on a terminal with the keyboard protocol under 10 ms, median (%s ms, "
        "worst %s ms): %s\n",
        formatNumber(protocolEsc.median, 1).c_str(), formatNumber(protocolEsc.max, 1).c_str(),
        verdict(!protocolEsc.empty, protocolEsc.median < 10));
  }
  std::printf("- Peak RSS at most 0.75x dialog's (%s MB / %s MB): %s\n",
              formatNumber(rss.median, 2).c_str(), formatNumber(dialogRss.median, 2).c_str(),
              verdict(!rss.empty && !dialogRss.empty, rss.median <= 0.75 * dialogRss.median));
  // The default build's, libstdc++ linked in; the fully dynamic one spends about 2.6 times as
  // many (docs/performance.md).
  std::printf("- Instructions for paint and exit at most 0.12x dialog's (%s / %s): %s\n",
              formatNumber(instructions[0].instructions, -1).c_str(),
              haveDialog ? formatNumber(instructions[1].instructions, -1).c_str() : "-",
              verdict(instrKnown, instrKnown && instructions[0].instructions <=
                                                    0.12 * instructions[1].instructions));
}

}  // namespace

void printReport(const std::vector<Subject>& subjects,
                 const std::vector<std::vector<RunResult>>& results,
                 const std::vector<CallgrindResult>& instructions, const Options& options) {
  printTable(subjects, results, instructions, options);
  printTargets(subjects, results, instructions, options);
}

}  // namespace bench
