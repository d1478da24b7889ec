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

// A path "lmsd<n>.lua" in the temporary folder that names no existing file and differs from
// `avoid`; advances the state's counter once per name tried. Throws std::filesystem::filesystem_error
// when there is no temporary folder.
std::filesystem::path NextTempFilePath(BridgeState& state, const std::filesystem::path* avoid = nullptr);

// Writes `script` to a new temporary file, created exclusively (a name taken in the meantime
// moves on to the next number). Nothing when the file cannot be written completely.
std::optional<std::filesystem::path> WriteScriptFile(const std::string& script,
                                                     const std::filesystem::path* avoid = nullptr);

// Announces the script file to `window` with its path as UTF-8 bytes, no terminator.
void AnnounceScriptFile(platform::WindowHandle window, const std::filesystem::path& scriptFile);

// Delivers `script` to Lumetra's window when there is one; reports nothing back.
void SendScript(const std::string& script);
