#include "setup/config/config_merge.h"

#include "setup/config/config_file.h"

namespace setup {

ConfigRecord mergedRecord(const ConfigRecord& loaded, const ConfigRecord& edited,
                          const ConfigRecord& now) {
  ConfigRecord merged = now;
  for (int n = 1; n <= ConfigRecord::kFieldCount; ++n) {
    if (edited.line(n) != loaded.line(n)) merged.line(n) = edited.line(n);
  }
  return merged;
}

std::string whyNotMergeable(const LoadReport& r) {
  if (r.missing) return "it was removed";
  if (r.cannotBeRead()) return "it can no longer be read";
  if ((r.lfBytes > 0 && r.crLfEnds == 0) || r.crOnlyEnds > 0)
    return "its lines no longer end in CR LF";
  if (r.firstNulLine > 0) return "it holds a NUL byte";
  if (r.ctrlZLine > 0) return "it holds a Ctrl-Z";
  if (r.overlongLine > 0) return "a line is too long to read";
  if (r.textAfterEnd) return "it has more than 13 lines";
  return "";
}

MergedSave saveConfigMerged(const std::string& path, const ConfigRecord& loaded,
                            const ConfigRecord& edited, const LockWait& wait,
                            const AroundWrite& around) {
  MergedSave out;
  ConfigLock lock;
  if (out.result = lock.acquire(path, wait); !out.result) return out;
  ConfigRecord now;
  LoadReport report;
  lock.load(now, &report);
  // A file as it was at the load (missing then too, or as unsound as then) merges to `edited`
  // all the same; only one that changed under the session is worth a word.
  const std::string why = whyNotMergeable(report);
  if (!why.empty() && now != loaded) out.notMerged = why;
  const ConfigRecord saved = why.empty() ? mergedRecord(loaded, edited, now) : edited;
  const auto write = [&] { return lock.save(saved); };
  out.result = around ? around(write) : write();
  return out;
}

}  // namespace setup
