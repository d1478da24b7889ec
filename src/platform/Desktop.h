#pragma once
// The one seam to the operating system's desktop: what the bridge needs of the window manager.
// Each backend (X11, Win32, none, and the tests' fake) implements it; OpenDesktop, defined once
// per backend, is how a program gets the one it was linked with.

#include <chrono>
#include <cstdint>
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

// A window's class and title, read in one look (on X11, one round trip). Both empty when the
// window is gone.
struct WindowText {
    std::string className;
    std::string title;
};

// Learns of changes on the desktop as they happen, so that Lumetra's state can be read at once
// instead of at the next sweep. It reports:
// - the watched window (see WatchWindow) changed its title or class, or was destroyed or hidden;
// - a top-level window was created or shown (it may be a Lumetra window).
// It says nothing about what changed: the owner looks at the desktop again. A report may be
// spurious, and the owner's sweep stays the safety net for whatever a backend cannot see.
// Thread-safe; destroying it stops it.
class DesktopWatcher {
public:
    virtual ~DesktopWatcher() = default;

    // Starts watching on a thread of the watcher's own and calls `onChange` on that thread, with
    // none of the watcher's locks held, after changes. A burst of changes may give one call:
    // a backend reports whatever piled up since its last call at once. `onChange` must not throw
    // and must not call Stop. A started watcher is stopped first. Without a desktop the thread
    // ends quietly; once the desktop has gone away, it ends after one last call, made when the
    // watch is no longer in place. Throws std::system_error when the thread cannot be created.
    virtual void Start(std::function<void()> onChange) = 0;

    // Watches `window` closely from now on (0: none), in place of the one watched before.
    // Callable from any thread, also before Start and from within `onChange`; cheap when the
    // window is already the watched one. Once the watch is in place, `onChange` is called once,
    // so that a change made between the caller's last look and the watch is not missed.
    virtual void WatchWindow(WindowHandle window) = 0;

    // True while the close watch on `window` is in place on a live desktop: from before the call
    // of `onChange` that says so (see WatchWindow) until the watch moves or ends. While it holds,
    // every change of that window's title or class, and its end, is followed by a call of
    // `onChange`; so a caller that counts the calls may trust what it read of the window after the
    // last one. False when unsure: the caller then reads the window again.
    virtual bool Watches(WindowHandle window) const = 0;

    // Returns once the watching thread has ended; no call of `onChange` starts afterwards.
    // A watcher never started, or already stopped, returns at once.
    virtual void Stop() = 0;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // One look at the desktop: every top-level window, hidden ones included, in the window
    // manager's order, each with its class as read during this call. No desktop means no windows.
    virtual std::vector<TopLevelWindow> ListTopLevelWindows() = 0;

    // The window's title as UTF-8; empty when it has none or cannot be read. Never waits for the
    // window's owner, so a hung Lumetra cannot stall a look.
    virtual std::string GetWindowTitle(WindowHandle window) = 0;

    // The window's class and title: what a caller that checks one known window needs.
    virtual WindowText GetWindowClassAndTitle(WindowHandle window) = 0;

    // Hands `window` a copy-data record and returns once the window's owner has taken it, or
    // once `bound` has passed without an answer, saying which.
    virtual CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes,
                                        std::chrono::milliseconds bound) = 0;

    // A watcher of this desktop, not yet started. Throws std::system_error when the system
    // cannot give it what it waits on.
    virtual std::unique_ptr<DesktopWatcher> NewWatcher() = 0;
};

// The desktop of the backend this program was linked with.
std::unique_ptr<Desktop> OpenDesktop();

}  // namespace platform
