#pragma once
// The text of the log's lines: "2026-12-15T09:30:00.123Z WARNING cause", UTC time to the
// millisecond, the level and the cause, always one line of valid UTF-8.

#include <cstddef>
#include <memory>
#include <string>

#include <spdlog/fwd.h>

namespace plugin_log {

// Longest cause kept whole; a longer one is cut at a character and ends in "...".
inline constexpr std::size_t kLongestCause = 4000;

// `cause` made fit for one line: line ends and other control characters are escaped ("\n",
// "\x1b") and bytes that are not UTF-8 become U+FFFD, so a cause can neither start a line of its
// own nor make the file unreadable.
std::string ReadableCause(const std::string& cause);

// The file's lines, with a "\n" on every platform.
std::unique_ptr<spdlog::formatter> FileLineFormatter();

// What the Stream Deck application's log gets, which stamps its own time: "WARNING cause".
std::unique_ptr<spdlog::formatter> ForwardedLineFormatter();

}  // namespace plugin_log
