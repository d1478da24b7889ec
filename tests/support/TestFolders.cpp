/*
 * Lays out a plugin folder with a UIX subfolder and a temp folder inside one TempFolder. Tests
 * then write templates, list or empty the temp folder, and read or write whole files through
 * TempFolder's static binary I/O.
 */
#include "support/TestFolders.h"

#include <algorithm>

TestFolders::TestFolders() {
    std::filesystem::create_directories(Plugin() / "UIX");
    std::filesystem::create_directories(Temp());
}

void TestFolders::WriteTemplate(const std::string& fileName, const std::string& text) const {
    test_folders::WriteFile(Plugin() / "UIX" / fileName, text);
}

std::vector<std::string> TestFolders::TempFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Temp())) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator yields entries in no set order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void TestFolders::ClearTemp() const {
    // Removing and recreating empties the folder, subfolders included, and leaves it in place for
    // the next use.
    std::filesystem::remove_all(Temp());
    std::filesystem::create_directories(Temp());
}

namespace test_folders {

void WriteFile(const std::filesystem::path& path, const std::string& text) { ::TempFolder::Write(path, text); }

std::string ReadFile(const std::filesystem::path& path) { return ::TempFolder::Read(path); }

}  // namespace test_folders
