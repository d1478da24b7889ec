// The desktop watcher on an X server: a connection of its own that hears of structure changes
// among the root's children and of property changes on the watched window, woken by the server
// or by an eventfd, never by a clock.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/X11Backend.h"
#include "platform/X11Connection.h"
#include "thread/StoppableWorker.h"

namespace x11 {

namespace {

using platform::WindowHandle;

struct WatcherState {
    std::mutex mutex;
    WindowHandle wanted = 0;   // guarded by mutex
    WindowHandle inPlace = 0;  // guarded by mutex: the window whose watch the server has taken
    int wakeFd = -1;           // tells the thread to look at `wanted` and whether it is stopped
    StoppableWorker worker;

    void Wake() const {
        const std::uint64_t one = 1;
        // Fails only when the counter would overflow, and then the thread is woken anyway.
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }
};

constexpr std::uint32_t kRootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
constexpr std::uint32_t kWatchedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// One watching session on one connection; ends with the connection or when told to stop.
class Session {
public:
    Session(WatcherState& state, Display display, const std::function<void()>& onChange)
        : state(state), display(std::move(display)), onChange(onChange) {}

    void Run() {
        netWmName = InternAtoms(connection(), {"_NET_WM_NAME"})[0];
        const std::uint32_t rootMask = kRootEvents;
        xcb_change_window_attributes(connection(), display.root, XCB_CW_EVENT_MASK, &rootMask);
        xcb_flush(connection());

        const pollfd sources[2] = {{xcb_get_file_descriptor(connection()), POLLIN, 0},
                                   {state.wakeFd, POLLIN, 0}};
        for (;;) {
            if (state.worker.Stopped(state.worker.Hold())) return;
            WindowHandle wanted;
            {
                const std::lock_guard<std::mutex> lock(state.mutex);
                wanted = state.wanted;
            }
            bool changed = false;
            if (wanted != failed) failed = XCB_WINDOW_NONE;
            const bool triedInVain = failed != XCB_WINDOW_NONE && wanted == failed;
            if (wanted != watched && !triedInVain) changed = Watch(static_cast<xcb_window_t>(wanted));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection())) {
                changed = Concerns(*event) || changed;
                Forget(*event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection())) return;
            if (changed) {
                // Then round again: whatever came meanwhile is read before the next sleep.
                onChange();
                continue;
            }

            pollfd fds[2] = {sources[0], sources[1]};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] const ssize_t taken = read(state.wakeFd, &count, sizeof count);
            }
        }
    }

private:
    xcb_connection_t* connection() const { return display.connection.get(); }

    // Moves the close watch to `window`; true once it is in place (or the window is gone), so
    // that the owner takes its look after the watch, not before.
    bool Watch(xcb_window_t window) {
        SetInPlace(0);
        if (watched != XCB_WINDOW_NONE) {
            const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            // Unchecked: the old window may be gone, and its error is dropped with the events.
            xcb_change_window_attributes(connection(), watched, XCB_CW_EVENT_MASK, &none);
        }
        watched = window;
        if (window == XCB_WINDOW_NONE) {
            xcb_flush(connection());
            return false;
        }
        const std::uint32_t mask = kWatchedEvents;
        xcb_generic_error_t* error = xcb_request_check(
            connection(),
            xcb_change_window_attributes_checked(connection(), window, XCB_CW_EVENT_MASK, &mask));
        // A window already gone is watched by nobody; the report that follows says it changed.
        // Forgotten, so that a window that comes with the same id is watched; not tried again
        // before then, or the loop would spin on it.
        if (error) {
            watched = XCB_WINDOW_NONE;
            failed = window;
        } else {
            SetInPlace(window);
        }
        std::free(error);
        return true;
    }

    // The server may give a new window the id of the one that has just gone (a Lumetra that
    // restarts at once): a watch ends with its window, and a failed one is tried again when a
    // window of that id is made.
    void Forget(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_DESTROY_NOTIFY:
                if (watched != XCB_WINDOW_NONE &&
                    reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == watched) {
                    watched = XCB_WINDOW_NONE;
                    SetInPlace(0);
                }
                break;
            case XCB_CREATE_NOTIFY:
                if (reinterpret_cast<const xcb_create_notify_event_t&>(event).window == failed) {
                    failed = XCB_WINDOW_NONE;
                }
                break;
            default: break;
        }
    }

    void SetInPlace(WindowHandle window) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.inPlace = window;
    }

    bool Concerns(const xcb_generic_event_t& event) const {
        switch (event.response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                return notify.window == watched &&
                       (notify.atom == XCB_ATOM_WM_NAME || notify.atom == netWmName ||
                        notify.atom == XCB_ATOM_WM_CLASS);
            }
            // Menus and tooltips (override-redirect) are never Lumetra's main window.
            case XCB_CREATE_NOTIFY:
                return !reinterpret_cast<const xcb_create_notify_event_t&>(event).override_redirect;
            case XCB_MAP_NOTIFY:
                return !reinterpret_cast<const xcb_map_notify_event_t&>(event).override_redirect;
            case XCB_REPARENT_NOTIFY:
                return !reinterpret_cast<const xcb_reparent_notify_event_t&>(event).override_redirect;
            // Another window's end or hiding changes nothing the owner would find.
            case XCB_DESTROY_NOTIFY:
                return watched != XCB_WINDOW_NONE &&
                       reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == watched;
            case XCB_UNMAP_NOTIFY:
                return watched != XCB_WINDOW_NONE &&
                       reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == watched;
            default:
                return false;  // errors of the unchecked deselection, moves, restacking
        }
    }

    WatcherState& state;
    Display display;
    const std::function<void()>& onChange;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_window_t watched = XCB_WINDOW_NONE;
    xcb_window_t failed = XCB_WINDOW_NONE;  // wanted, but gone when its watch was asked for
};

void Watch(WatcherState& state, const std::function<void()>& onChange) noexcept {
    try {
        const SigpipeGuard sigpipeGuard;
        Display display = OpenDisplay();
        if (!display.connection) return;
        Session(state, std::move(display), onChange).Run();
    } catch (...) {
        // Out of memory in xcb's reads or the like: the sweep goes on without the watcher.
    }
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.inPlace = 0;
    }
    // Not stopped: the X server went away. A last report tells the owner that nothing is
    // vouched for any more, so that its sweep takes its own pace again.
    if (state.worker.Stopped(state.worker.Hold())) return;
    try {
        onChange();
    } catch (...) {
    }
}

class X11DesktopWatcher final : public platform::DesktopWatcher {
public:
    X11DesktopWatcher() {
        state.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (state.wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    }

    ~X11DesktopWatcher() override {
        Stop();
        close(state.wakeFd);
    }

    void Start(std::function<void()> onChange) override {
        Stop();
        state.worker.Start([this, onChange = std::move(onChange)] { Watch(state, onChange); });
    }

    void WatchWindow(WindowHandle window) override {
        {
            const std::lock_guard<std::mutex> lock(state.mutex);
            if (state.wanted == window) return;
            state.wanted = window;
        }
        state.Wake();
    }

    bool Watches(WindowHandle window) const override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // A window no longer named is not vouched for, even before the thread has let it go.
        return window != 0 && state.inPlace == window && state.wanted == window;
    }

    void Stop() override {
        state.worker.Stop([this] { state.Wake(); });
    }

private:
    mutable WatcherState state;
};

}  // namespace

std::unique_ptr<platform::DesktopWatcher> NewDesktopWatcher() { return std::make_unique<X11DesktopWatcher>(); }

}  // namespace x11
