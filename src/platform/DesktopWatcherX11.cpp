// The desktop watcher on an X server: a connection of its own that hears of structure changes
// among the root's children, of title and class changes of every top-level window, and of the
// watched window's end, woken by the server or by an eventfd, never by a clock.

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/DesktopChangeLog.h"
#include "platform/X11Backend.h"
#include "platform/X11Connection.h"
#include "platform/X11WindowTree.h"
#include "thread/StoppableWorker.h"

namespace x11 {

namespace {

using platform::WindowHandle;

struct WatcherState {
    std::mutex mutex;
    WindowHandle wanted = 0;         // guarded by mutex
    WindowHandle inPlace = 0;        // guarded by mutex: the window whose watch the server has taken
    bool desktopInPlace = false;     // guarded by mutex: every top-level window is followed
    platform::DesktopChangeLog log;  // guarded by mutex
    int wakeFd = -1;                 // tells the thread to look at `wanted` and whether it is stopped
    StoppableWorker worker;

    void Wake() const {
        const std::uint64_t one = 1;
        // Fails only when the counter would overflow, and then the thread is woken anyway.
        [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
    }
};

constexpr std::uint32_t kRootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
// X selects properties by window, not by name: every property change of a top-level window wakes
// the thread, and those that are not the title, the class or WM_STATE are dropped there.
constexpr std::uint32_t kTopLevelEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kWatchedEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// One watching session on one connection; ends with the connection or when told to stop.
class Session {
public:
    Session(WatcherState& state, Display display, const std::function<void()>& onChange)
        : state(state), display(std::move(display)), onChange(onChange) {}

    void Run() {
        const std::vector<xcb_atom_t> atoms = InternAtoms(connection(), {"_NET_WM_NAME", "WM_STATE"});
        netWmName = atoms[0];
        wmState = atoms[1];
        // The root first, so that a window made while the others are looked up is heard of.
        const std::uint32_t rootMask = kRootEvents;
        xcb_change_window_attributes(connection(), display.root, XCB_CW_EVENT_MASK, &rootMask);
        for (xcb_window_t window : TopLevelClientWindows(connection(), display.root, wmState)) Follow(window);
        if (!Sync()) return;
        {
            const std::lock_guard<std::mutex> lock(state.mutex);
            state.desktopInPlace = true;
            state.log.Everything();
        }
        bool changed = true;

        const pollfd sources[2] = {{xcb_get_file_descriptor(connection()), POLLIN, 0},
                                   {state.wakeFd, POLLIN, 0}};
        for (;;) {
            if (state.worker.Stopped(state.worker.Hold())) return;
            followedNew = false;
            WindowHandle wanted;
            {
                const std::lock_guard<std::mutex> lock(state.mutex);
                wanted = state.wanted;
            }
            if (wanted != failed) failed = XCB_WINDOW_NONE;
            const bool triedInVain = failed != XCB_WINDOW_NONE && wanted == failed;
            if (wanted != watched && !triedInVain && Watch(static_cast<xcb_window_t>(wanted))) {
                Record([](platform::DesktopChangeLog& log) { log.WatchedWindow(); });
                changed = true;
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection())) {
                changed = Handle(*event) || changed;
                std::free(event);
            }
            // The owner's look must come after the new windows' selections, or a title set just
            // after a window was made could go unheard.
            if (followedNew && !Sync()) return;
            if (xcb_connection_has_error(connection())) return;
            if (changed) {
                // Then round again: whatever came meanwhile is read before the next sleep.
                changed = false;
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

    template <typename Change>
    void Record(Change change) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        change(state.log);
    }

    // A round trip: every request sent so far has been carried out. False when the server is gone.
    bool Sync() {
        Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
        return reply != nullptr;
    }

    // Hears of the window's title and class from now on. Unchecked: a window already gone is
    // followed by nobody, and its error is dropped with the events.
    void Follow(xcb_window_t window) {
        if (window == watched) return;  // already, with more
        const std::uint32_t mask = kTopLevelEvents;
        xcb_change_window_attributes(connection(), window, XCB_CW_EVENT_MASK, &mask);
        followedNew = true;
    }

    // Moves the close watch to `window`; true once it is in place (or the window is gone), so
    // that the owner takes its look after the watch, not before.
    bool Watch(xcb_window_t window) {
        SetInPlace(0);
        const xcb_window_t previous = watched;
        watched = window;
        // Still a top-level window, whose title may gain the marker again.
        if (previous != XCB_WINDOW_NONE) Follow(previous);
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

    void SetInPlace(WindowHandle window) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.inPlace = window;
    }

    bool IsNameOrClass(xcb_atom_t atom) const {
        return atom == XCB_ATOM_WM_NAME || atom == netWmName || atom == XCB_ATOM_WM_CLASS ||
               atom == wmState;  // a window its frame has just marked managed counts as top-level now
    }

    // Records what the event changes for the owner, and follows new top-level windows; true when
    // it recorded something. Menus and tooltips (override-redirect) are never Lumetra's main
    // window. The server may give a new window the id of the one that has just gone (a Lumetra
    // that restarts at once): a watch ends with its window, and a failed one is tried again when a
    // window of that id is made.
    bool Handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (!IsNameOrClass(notify.atom)) return false;
                if (notify.window == watched) {
                    Record([](platform::DesktopChangeLog& log) { log.WatchedWindow(); });
                } else {
                    Record([&](platform::DesktopChangeLog& log) { log.Window(notify.window); });
                }
                return true;
            }
            case XCB_CREATE_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_create_notify_event_t&>(event);
                if (notify.window == failed) failed = XCB_WINDOW_NONE;
                if (notify.override_redirect) return false;
                Follow(notify.window);
                return Appeared();
            }
            case XCB_MAP_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                if (notify.override_redirect) return false;
                // Followed already, unless it was made override-redirect and is shown as not.
                if (notify.event == display.root) Follow(notify.window);
                return Appeared();
            }
            case XCB_REPARENT_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
                if (notify.override_redirect) return false;
                if (notify.parent == display.root) Follow(notify.window);
                return Appeared();
            }
            // Another window's end or hiding changes nothing the owner would find.
            case XCB_DESTROY_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
                if (watched == XCB_WINDOW_NONE || notify.window != watched) return false;
                watched = XCB_WINDOW_NONE;
                SetInPlace(0);
                Record([](platform::DesktopChangeLog& log) { log.WatchedWindow(); });
                return true;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto& notify = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
                if (watched == XCB_WINDOW_NONE || notify.window != watched) return false;
                Record([](platform::DesktopChangeLog& log) { log.WatchedWindow(); });
                return true;
            }
            default:
                return false;  // errors of the unchecked selections, moves, restacking
        }
    }

    // A frame's client is found only by a look at the whole desktop.
    bool Appeared() {
        Record([](platform::DesktopChangeLog& log) { log.Everything(); });
        return true;
    }

    WatcherState& state;
    Display display;
    const std::function<void()>& onChange;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_window_t watched = XCB_WINDOW_NONE;
    xcb_window_t failed = XCB_WINDOW_NONE;  // wanted, but gone when its watch was asked for
    bool followedNew = false;               // a selection was sent in this turn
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
        state.desktopInPlace = false;
        state.log.Everything();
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

    bool WatchesDesktop() const override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        return state.desktopInPlace;
    }

    platform::DesktopChanges TakeChanges() override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        return state.log.Take();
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
