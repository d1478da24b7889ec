#pragma once
// The one seam to the operating system's desktop: what the bridge needs of the window manager
// and of the running process. Each backend (X11, Win32, the test double) implements all of it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/CopyDataResult.h"

namespace platform {

// A top-level window as the window manager names it; 0 is "no window".
using WindowHandle = std::uintptr_t;

// Calls `visit` for each top-level window, hidden ones included, in the window manager's order,
// until `visit` returns false or the windows run out. No desktop means no windows.
void EnumerateTopLevelWindows(const std::function<bool(WindowHandle)>& visit);

// The window's class name; empty when it has none or cannot be read.
std::string GetWindowClassName(WindowHandle window);

// The window's title as UTF-8; empty when it has none or cannot be read.
std::string GetWindowTitle(WindowHandle window);

// Hands `window` a copy-data record and returns once the window has taken it, or once a bound
// of a few seconds has passed without an answer, saying which.
CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes);

// Full path of the running executable, file name included.
std::filesystem::path GetExecutablePath();

}  // namespace platform
