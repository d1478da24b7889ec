#include "log/PluginLog.h"

// Placeholder until the log's writer lands: entries go nowhere.
namespace plugin_log {

void Start(const std::filesystem::path&) {}

void SetForwarder(std::function<void(const std::string&)>) {}

void Write(Level, const std::string&) {}

}  // namespace plugin_log
