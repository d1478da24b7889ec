#pragma once
// The one seam to the operating system's desktop: what the bridge needs of the window manager
// and of the running process. Each backend (X11, Win32, the test double) implements all of it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CopyDataResult.h"

namespace platform {

// A top-level window as the window manager names it; 0 is "no window".
using WindowHandle = std::uintptr_t;

// A top-level window with its class name (empty when it has none or cannot be read).
struct TopLevelWindow {
    WindowHandle handle = 0;
    std::string className;
};

// One look at the desktop: every top-level window, hidden ones included, in the window manager's
// order, each with its class as read during this call. No desktop means no windows.
std::vector<TopLevelWindow> ListTopLevelWindows();

// The window's title as UTF-8; empty when it has none or cannot be read.
std::string GetWindowTitle(WindowHandle window);

// The window's class and title in one look (on X11, one round trip): what a caller that checks
// one known window needs. Both empty when the window is gone.
struct WindowText {
    std::string className;
    std::string title;
};
WindowText GetWindowClassAndTitle(WindowHandle window);

// Hands `window` a copy-data record and returns once the window has taken it, or once a bound
// of a few seconds has passed without an answer, saying which.
CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes);

// Full path of the running executable, file name included.
std::filesystem::path GetExecutablePath();

// Learns of changes on the desktop as they happen, so that Lumetra's state can be read at once
// instead of at the next sweep. It reports:
// - the watched window (see WatchWindow) changed its title or class, or was destroyed or hidden;
// - a top-level window was created or shown (it may be a Lumetra window).
// It says nothing about what changed: the owner looks at the desktop again. A report may be
// spurious, and the owner's sweep stays the safety net for whatever a backend cannot see.
//
// Each backend defines State and the members below. Thread-safe; not copied or moved.
class DesktopWatcher {
public:
    DesktopWatcher();
    ~DesktopWatcher();  // stops
    DesktopWatcher(const DesktopWatcher&) = delete;
    DesktopWatcher& operator=(const DesktopWatcher&) = delete;

    // Starts watching on a thread of the watcher's own and calls `onChange` on that thread, with
    // none of the watcher's locks held, after changes. A burst of changes may give one call:
    // a backend reports whatever piled up since its last call at once. `onChange` must not throw
    // and must not call Stop. A started watcher is stopped first. Without a desktop, or once the
    // desktop has gone away, the thread ends quietly and no further call is made. Throws
    // std::system_error when the thread cannot be created.
    void Start(std::function<void()> onChange);

    // Watches `window` closely from now on (0: none), in place of the one watched before.
    // Callable from any thread, also before Start and from within `onChange`; cheap when the
    // window is already the watched one. Once the watch is in place, `onChange` is called once,
    // so that a change made between the caller's last look and the watch is not missed.
    void WatchWindow(WindowHandle window);

    // True while the close watch on `window` is in place on a live desktop: from before the call
    // of `onChange` that says so (see WatchWindow) until the watch moves or ends. While it holds,
    // every change of that window's title or class, and its end, is followed by a call of
    // `onChange`; so a caller that counts the calls may trust what it read of the window after the
    // last one. False when unsure: the caller then reads the window again.
    bool Watches(WindowHandle window) const;

    // Returns once the watching thread has ended; no call of `onChange` starts afterwards.
    // A watcher never started, or already stopped, returns at once.
    void Stop();

    struct State;

private:
    std::unique_ptr<State> state;
};

}  // namespace platform
