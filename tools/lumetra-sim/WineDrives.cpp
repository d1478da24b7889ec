/*
 * Keeps one process-wide dosdevices folder and rewrites drive-letter paths into it; while the
 * folder is empty, every path passes unchanged.
 */
#include "WineDrives.h"

#include <cctype>

namespace {

std::string& DosDevices() {
    static std::string folder;  // set once at start, before any script runs
    return folder;
}

}  // namespace

void UseWineDrives(const std::filesystem::path& dosDevices) { DosDevices() = dosDevices.string(); }

std::string NativePath(const std::string& path) {
    // Only a letter, a colon and a forward slash count, so "C:\x" or "C:x" stay as they are. With
    // folder "/w/dosdevices", "D:/a" becomes "/w/dosdevices/d:/a".
    const bool hasDrive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                          path[1] == ':' && path[2] == '/';
    if (DosDevices().empty() || !hasDrive) return path;
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    return DosDevices() + "/" + drive + ":" + path.substr(2);
}
