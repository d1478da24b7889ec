#pragma once
// Real folders for the suites: a plugin folder that holds the executable's UIX templates, and the
// temporary folder where the bridge puts scripts and outputs (main points it there through the
// bridge's own hook). One pair per test process.

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/BridgeState.h"

namespace test_folders {

std::filesystem::path PluginFolder();
std::filesystem::path TempFolder();

void WriteTemplate(const std::string& fileName, const std::string& text);
void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// Points the bridge's temporary folder at `folder` while it lives, then back at TempFolder().
class BridgeTempFolder {
public:
    explicit BridgeTempFolder(const std::filesystem::path& folder) { GetBridgeState().UseTempFolder(folder); }
    ~BridgeTempFolder() { GetBridgeState().UseTempFolder(TempFolder()); }
    BridgeTempFolder(const BridgeTempFolder&) = delete;
    BridgeTempFolder& operator=(const BridgeTempFolder&) = delete;
};

// The names of the files in the temporary folder, sorted.
std::vector<std::string> TempFiles();
void ClearTempFolder();

}  // namespace test_folders
