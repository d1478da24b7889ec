/*
 * Logs a failure's warning only when its reason differs from the last logged.
 */
#include "log/RepeatingFailure.h"

#include "log/PluginLog.h"

void RepeatingFailure::Failed(const std::string& reason) {
    if (reason == lastReason) return;
    lastReason = reason;
    plugin_log::Warning(subject + " failed: " + reason);
}
