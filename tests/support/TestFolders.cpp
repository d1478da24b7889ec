#include "support/TestFolders.h"

#include <algorithm>

#include "support/TempFolder.h"

namespace test_folders {

namespace {

// Made on first use, and removed when the process ends.
std::filesystem::path Root() {
    static const ::TempFolder root;
    static const bool made = std::filesystem::create_directories(root.path / "plugin" / "UIX") &&
                             std::filesystem::create_directories(root.path / "tmp");
    (void)made;
    return root.path;
}

}  // namespace

std::filesystem::path PluginFolder() { return Root() / "plugin"; }

std::filesystem::path TempFolder() { return Root() / "tmp"; }

void WriteTemplate(const std::string& fileName, const std::string& text) {
    WriteFile(PluginFolder() / "UIX" / fileName, text);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    ::TempFolder::Write(path, text);
}

std::string ReadFile(const std::filesystem::path& path) { return ::TempFolder::Read(path); }

std::vector<std::string> TempFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void ClearTempFolder() {
    std::filesystem::remove_all(TempFolder());
    std::filesystem::create_directories(TempFolder());
}

}  // namespace test_folders
