#pragma once
// Handing a finished script to Lumetra: a fresh file in the temporary folder, announced to
// Lumetra's window with a copy-data record.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "bridge/BridgeState.h"
#include "platform/Desktop.h"

// The record's dwData: "run the script file whose path follows".
inline constexpr std::uintptr_t kRunScriptFile = 101;

// A path "lmsd<n>.lua" in the state's temporary folder that names no existing file and differs
// from `avoid`; advances the state's counter once per name tried. Throws
// std::filesystem::filesystem_error when there is no temporary folder.
std::filesystem::path NextTempFilePath(BridgeState& state, const std::filesystem::path* avoid = nullptr);

// Writes `script` to a new temporary file, created exclusively (a name taken in the meantime
// moves on to the next number). Nothing when the file cannot be written completely.
std::optional<std::filesystem::path> WriteScriptFile(const std::string& script,
                                                     const std::filesystem::path* avoid = nullptr);

// What became of a script meant for Lumetra.
enum class Delivery {
    Taken,       // Lumetra's window took the announcement
    TimedOut,    // Lumetra did not answer in time (hung or busy); the script file was removed
    Refused,     // the desktop would not deliver it (Lumetra runs with higher rights); file removed
    WindowGone,  // Lumetra's window went during the hand-over; file removed
    NoLumetra,   // no Lumetra window: nothing written
    NoScript,    // the script is empty (its template is missing): nothing written
    NotWritten,  // the script file could not be written whole: nothing announced
};

// Words for the log, such as "timed out" or "template missing".
const char* DescribeDelivery(Delivery delivery);

// Announces the script file to `window` with its path as UTF-8 bytes, no terminator. A file that
// was not taken is removed at once, so a Lumetra that recovers later never runs a stale request.
Delivery AnnounceScriptFile(platform::WindowHandle window, const std::filesystem::path& scriptFile);

// Delivers `script` to Lumetra's window when there is one, and says what became of it.
Delivery SendScript(const std::string& script);
