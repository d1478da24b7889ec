#pragma once
// The record of changes that a watcher keeps between two TakeChanges: bounded, each window once.
// Not locked: its owner guards it.

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/Desktop.h"

namespace platform {

class DesktopChangeLog {
public:
    // Past this many windows a look at the whole desktop is cheaper than one per window.
    static constexpr std::size_t kMaxWindows = 64;

    void Everything() {
        changes.everything = true;
        changes.windows.clear();
    }

    void WatchedWindow() { changes.watchedWindow = true; }

    void Window(WindowHandle window) {
        if (changes.everything) return;
        auto& windows = changes.windows;
        if (std::find(windows.begin(), windows.end(), window) != windows.end()) return;
        if (windows.size() == kMaxWindows) {
            Everything();
            return;
        }
        windows.push_back(window);
    }

    DesktopChanges Take() { return std::exchange(changes, {}); }

private:
    DesktopChanges changes;
};

}  // namespace platform
