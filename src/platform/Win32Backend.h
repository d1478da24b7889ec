#pragma once
// The Win32 backend's watcher, which its desktop object hands out. Only the backend includes this.

#include <memory>

#include "platform/Desktop.h"

namespace platform::win32 {

// Out-of-context WinEvent hooks on a thread of the watcher's own.
std::unique_ptr<DesktopWatcher> NewDesktopWatcher();

}  // namespace platform::win32
