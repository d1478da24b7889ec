#pragma once
// Real files for the Windows tests: one folder of this process's own in the temporary folder
// (support/TempFolder.h) for the whole run.

#include <filesystem>
#include <string>

// Created on first use, emptied by RemoveScratchFolder at the end of the run.
std::filesystem::path ScratchFolder();
void RemoveScratchFolder();

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
