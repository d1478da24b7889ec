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

// What a watcher's reports were about, so that its owner looks only where something changed.
struct DesktopChanges {
    // Look at the whole desktop: the desktop-wide watch has just been put in place or has ended, a
    // window appeared or was shown where the backend cannot name it, or more windows changed than
    // the watcher keeps.
    bool everything = false;
    // The watched window (see WatchWindow) changed its title or class, ended or was hidden, or its
    // close watch has just been put in place.
    bool watchedWindow = false;
    // Other top-level windows that appeared, were shown, or changed their title or class, each
    // once, in the order first seen: any of them may be a Lumetra window now.
    std::vector<WindowHandle> windows;
};

// Learns of changes on the desktop as they happen, so that a Lumetra window is found, and its
// state read, at once instead of at the next sweep. It reports, whether a Lumetra window is known
// or not:
// - a top-level window was created or shown, or changed its title or class (it may be, or have
//   just become, a Lumetra window: one that opens, or a second one that gains the title marker);
// - the watched window (see WatchWindow) changed its title or class, or was destroyed or hidden,
//   or its owner ended.
// A report says only "look again"; TakeChanges says where. A report may be spurious. The backends
// wait on the system's own events and have no clock: a desktop where nothing happens costs nothing.
//
// What a slow safety scan must still cover, since no report names it:
// - a change of order between two windows that both match (one raised above the other);
// - on X11, a window that comes to count as top-level without being created, shown or reparented
//   among the root's children (a client moved from one frame to another, or made inside a frame),
//   and a client whose frame had not yet marked it managed (WM_STATE) when the watch began;
// - on Windows, a title set without the name-change event (Windows raises it for SetWindowText
//   and WM_SETTEXT; Wine only when the window's owner raises it), the windows of this process,
//   and events dropped because the watcher's queue was full;
// - everything while WatchesDesktop is false.
// Thread-safe; destroying it stops it.
class DesktopWatcher {
public:
    virtual ~DesktopWatcher() = default;

    // Starts watching on a thread of the watcher's own and calls `onChange` on that thread, with
    // none of the watcher's locks held, after changes. A burst of changes may give one call:
    // a backend reports whatever piled up since its last call at once. Once the desktop-wide watch
    // is in place, `onChange` is called once (with `everything`), so that a window that appeared
    // before it is not missed. `onChange` must not throw and must not call Stop. A started watcher
    // is stopped first. Without a desktop the thread ends quietly; once the desktop has gone away,
    // it ends after one last call, made when the watch is no longer in place. Throws
    // std::system_error when the thread cannot be created.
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

    // True while the desktop-wide watch is in place on a live desktop: from before the call of
    // `onChange` that follows Start (see there) until the watch ends. While it holds, every
    // top-level window that appears, is shown, or changes its title or class is followed by a call
    // of `onChange` and is in the next TakeChanges; so an owner that knows of no Lumetra window may
    // rest until the next call, but for the slow safety scan (above). False when unsure.
    virtual bool WatchesDesktop() const = 0;

    // What the changes since the previous call were about; the record starts afresh. Any thread.
    // A change recorded after a call is followed by a call of `onChange` that starts after it was
    // recorded, so an owner that takes the changes when it is called misses none (a call may then
    // find nothing new). The record is bounded: past its bound it says `everything`.
    virtual DesktopChanges TakeChanges() = 0;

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
