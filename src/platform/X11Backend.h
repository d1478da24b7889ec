#pragma once
// The X11 backend's pieces that its desktop object puts together: the copy-data hand-over and
// the watcher. Only the backend and its tests include this.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Desktop.h"

namespace x11 {

// The sending side of the copy-data protocol (X11CopyDataProtocol.h), on a connection of its own.
platform::CopyDataResult SendCopyData(platform::WindowHandle window, std::uintptr_t dwData, const std::string& bytes,
                                      std::chrono::milliseconds bound);

// A watcher on a connection of its own, woken by the server or by an eventfd.
std::unique_ptr<platform::DesktopWatcher> NewDesktopWatcher();

}  // namespace x11
