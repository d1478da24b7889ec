#pragma once
// Real folders for one test: a plugin folder that holds the UIX templates, and the temporary
// folder where the bridge puts scripts and outputs. Removed with the object.

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"

class TestFolders {
public:
    TestFolders();

    std::filesystem::path Plugin() const { return root.path / "plugin"; }
    std::filesystem::path Temp() const { return root.path / "tmp"; }

    void WriteTemplate(const std::string& fileName, const std::string& text) const;
    // The names of the files in the temporary folder, sorted.
    std::vector<std::string> TempFiles() const;
    void ClearTemp() const;

private:
    ::TempFolder root;
};

namespace test_folders {

void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace test_folders
