#pragma once
// Paths of a plugin that runs under Wine: it names its output files as Windows does
// ("C:/users/u/Temp/lmsd42.lua"), and the engine, a native program, writes them where Wine keeps
// that drive.

#include <filesystem>
#include <string>

// From now on paths with a drive letter are Wine's. `dosDevices` is the prefix's dosdevices
// folder, whose entries "c:", "z:"... link to the drives' folders.
void UseWineDrives(const std::filesystem::path& dosDevices);

// "C:/x" as <dosdevices>/c:/x once UseWineDrives has been called; any other path unchanged.
std::string NativePath(const std::string& path);
