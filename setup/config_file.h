#pragma once
// Loading and saving the file "config" in a directory (the current one in production).

#include <string>

#include "setup/config_record.h"

inline constexpr const char* kConfigFileName = "config";

// Fills `record` from `dir`/config. Never fails: whatever goes wrong ends the load silently and
// keeps the values read so far.
void loadConfig(ConfigRecord& record, const std::string& dir = ".");

// Writes `record` to `dir`/config; true when the file is complete on disk.
bool saveConfig(const ConfigRecord& record, const std::string& dir = ".");
