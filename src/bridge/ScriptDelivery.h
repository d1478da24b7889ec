#pragma once
// Handing a finished script file to Lumetra: its path announced to Lumetra's window with a
// copy-data record.

#include <chrono>
#include <cstdint>
#include <filesystem>

#include "bridge/Delivery.h"
#include "platform/Desktop.h"

// The record's dwData: "run the script file whose path follows".
inline constexpr std::uintptr_t kRunScriptFile = 101;

// Announces the script file to `window` with its path as UTF-8 bytes, no terminator, waiting at
// most `bound` for the window to take it: Taken once the window has; whether Lumetra then runs
// the file is for the caller to see. A file that was not taken is removed at once, so a Lumetra
// that recovers later never runs a stale request.
Delivery AnnounceScriptFile(platform::Desktop& desktop, platform::WindowHandle window,
                            const std::filesystem::path& scriptFile, std::chrono::milliseconds bound);
