#include "setup/config_file.h"

// Placeholder until the real file layer lands.
void loadConfig(ConfigRecord&, const std::string&) {}
bool saveConfig(const ConfigRecord&, const std::string&) { return false; }
