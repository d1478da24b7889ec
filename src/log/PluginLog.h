#pragma once
// The plugin's own log: logs/com.korvane.lumetra.log beside the executable, rotated, one UTF-8
// line per entry with time, level and cause. Writing never blocks the caller and a log that
// cannot be written never disturbs the plugin. Warnings and errors also go to the forwarder,
// which hands them to the Stream Deck application's own log.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace plugin_log {

enum class Level { Info, Warning, Error };

// Starts writing into `folder` (created when missing) and writes the start line (version,
// process id); when the file cannot be made, only the forwarder gets entries. Entries written
// before go nowhere. Starting again ends the earlier log first.
void Start(const std::filesystem::path& folder);

// Receives each warning and error line ("WARNING cause"); called on the writing thread, must not
// block for long, throw, or write to the log itself (such entries are dropped). Once it has
// returned, the forwarder it replaced is not running and is never called again.
void SetForwarder(std::function<void(const std::string& line)> forwarder);

void Write(Level level, const std::string& cause);

inline void Info(const std::string& cause) { Write(Level::Info, cause); }
inline void Warning(const std::string& cause) { Write(Level::Warning, cause); }
inline void Error(const std::string& cause) { Write(Level::Error, cause); }

// Gives the entries written so far up to `bound` to reach the file and the forwarder; for the
// process's end. Says whether they did.
bool Flush(std::chrono::milliseconds bound);

}  // namespace plugin_log
