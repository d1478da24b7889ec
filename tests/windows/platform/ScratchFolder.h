#pragma once
// Real files for the Windows tests: a folder of this process's own in the temporary folder.

#include <filesystem>
#include <string>

// Created on first use, emptied by RemoveScratchFolder at the end of the run.
std::filesystem::path ScratchFolder();
void RemoveScratchFolder();

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
