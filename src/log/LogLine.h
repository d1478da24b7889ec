#pragma once
// The text of one log line: "2026-12-15T09:30:00.123Z WARNING cause", UTC time to the
// millisecond, the level and the cause, always one line of valid UTF-8.

#include <chrono>
#include <string>

#include "log/PluginLog.h"

namespace plugin_log {

// The line without its line end. Line ends and other control characters in `cause` are escaped
// ("\n", "\x1b") and bytes that are not UTF-8 become U+FFFD, so a cause can neither start a line
// of its own nor make the file unreadable.
std::string FormatLogLine(std::chrono::system_clock::time_point time, Level level, const std::string& cause);

// What the Stream Deck application's log gets of a formatted line: "WARNING cause" for warnings
// and errors (that log stamps its own time), nothing for the rest.
std::string ForwardedPart(const std::string& line);

}  // namespace plugin_log
