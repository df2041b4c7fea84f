#include "setup/config/config_merge.h"

#include "setup/config/config_file.h"
#include "setup/config/config_lock.h"

namespace setup {

ConfigRecord mergedRecord(const ConfigRecord& loaded, const ConfigRecord& edited,
                          const ConfigRecord& now) {
  ConfigRecord merged = now;
  for (int n = 1; n <= ConfigRecord::kFieldCount; ++n) {
    if (edited.line(n) != loaded.line(n)) merged.line(n) = edited.line(n);
  }
  return merged;
}

SaveResult saveConfigMerged(const std::string& path, const ConfigRecord& loaded,
                            const ConfigRecord& edited) {
  ConfigLock lock;
  if (const SaveResult locked = lock.acquire(path, LockKind::Exclusive); !locked) return locked;
  ConfigRecord now;
  LoadReport report;
  lock.load(now, &report);
  return saveConfig(report.cannotBeRead() ? edited : mergedRecord(loaded, edited, now), path);
}

}  // namespace setup
