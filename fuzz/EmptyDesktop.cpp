// A desktop with no windows for the fuzz targets: nothing they fuzz depends on the windows, but
// the plugin's timer scans them all the same.

#include "platform/Desktop.h"

namespace platform {

void EnumerateTopLevelWindows(const std::function<bool(WindowHandle)>&) {}

std::string GetWindowClassName(WindowHandle) { return ""; }

std::string GetWindowTitle(WindowHandle) { return ""; }

CopyDataResult SendCopyData(WindowHandle, std::uintptr_t, const std::string&) { return CopyDataResult::WindowGone; }

std::filesystem::path GetExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace platform
