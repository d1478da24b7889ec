#include "support/TestFolders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/FakeDesktop.h"

namespace test_folders {

namespace {

std::filesystem::path Root() {
    static const std::filesystem::path root = [] {
        std::filesystem::path base = "/tmp";
        if (const char* tmp = std::getenv("TMPDIR")) base = tmp;
        auto path = base / ("lumetra-tests-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "plugin" / "UIX");
        std::filesystem::create_directories(path / "tmp");
        return path;
    }();
    return root;
}

}  // namespace

std::filesystem::path PluginFolder() { return Root() / "plugin"; }

std::filesystem::path TempFolder() { return Root() / "tmp"; }

void WriteTemplate(const std::string& fileName, const std::string& text) {
    WriteFile(PluginFolder() / "UIX" / fileName, text);
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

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
