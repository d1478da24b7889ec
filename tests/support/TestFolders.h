#pragma once
// Real folders for the suites: a plugin folder that holds the executable's UIX templates, and the
// temporary folder (TMPDIR) where scripts and outputs go. One pair per test process.

#include <filesystem>
#include <string>
#include <vector>

namespace test_folders {

std::filesystem::path PluginFolder();
std::filesystem::path TempFolder();

void WriteTemplate(const std::string& fileName, const std::string& text);
void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

// The names of the files in the temporary folder, sorted.
std::vector<std::string> TempFiles();
void ClearTempFolder();

}  // namespace test_folders
