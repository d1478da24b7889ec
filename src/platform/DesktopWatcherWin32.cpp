// The desktop watcher on Windows: out-of-context WinEvent hooks on a thread of their own, which
// Windows calls back from that thread's message loop. Woken by the system's events or by a
// message posted to the thread, never by a clock.

#include "platform/WindowsApi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/Win32Backend.h"
#include "thread/StoppableWorker.h"

namespace platform::win32 {

namespace {

struct WatcherState {
    std::atomic<WindowHandle> wanted{0};  // read by the hook callback on every event
    std::mutex mutex;
    std::condition_variable ready;
    DWORD threadId = 0;     // guarded by mutex; 0 while no thread takes messages
    bool starting = false;  // guarded by mutex
    StoppableWorker worker;

    // Posts to the watching thread, if there is one. Under the mutex, so that the id is never
    // that of a thread that has ended.
    void Post(UINT message) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (threadId != 0) PostThreadMessageW(threadId, message, 0, 0);
    }
};

// Posted to the watching thread: look again and report (a hook saw a change, or the watch moved).
constexpr UINT kReport = WM_APP + 1;

// One watching session, on the thread that runs it.
struct Session {
    WatcherState& state;
    bool pending = false;  // a report is due at the end of this loop turn
};

// Windows calls the hooks on the thread that set them, so the session is found through it.
thread_local Session* tSession = nullptr;

bool Concerns(const Session& session, DWORD event, HWND window, LONG object, LONG child) noexcept {
    if (window == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return false;
    if (reinterpret_cast<WindowHandle>(window) == session.state.wanted.load()) return true;
    // Another window's end, hiding or new title changes nothing the owner would find; a new or
    // newly shown top-level window may be Lumetra's. GetAncestor sends no message.
    return (event == EVENT_OBJECT_CREATE || event == EVENT_OBJECT_SHOW) &&
           GetAncestor(window, GA_ROOT) == window;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) noexcept {
    Session* session = tSession;
    if (session == nullptr || session->pending || !Concerns(*session, event, window, object, child)) return;
    // Hooks are called from within the loop's wait for messages, which a posted message ends.
    session->pending = true;
    PostThreadMessageW(GetCurrentThreadId(), kReport, 0, 0);
}

struct Hooks {
    HWINEVENTHOOK lifetime = nullptr;  // created, destroyed, shown, hidden
    HWINEVENTHOOK names = nullptr;
    ~Hooks() {
        if (lifetime != nullptr) UnhookWinEvent(lifetime);
        if (names != nullptr) UnhookWinEvent(names);
    }
};

// Two ranges, not one: between them lie location changes, which the caret and the mouse pointer
// raise many times a second, each a message to this thread.
constexpr DWORD kHookFlags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;

void Run(Session& session, const std::function<void()>& onChange) {
    MSG message;
    for (;;) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) return;  // WM_QUIT from Stop, or no queue
        // Take whatever else came meanwhile, so that a burst gives one report.
        do {
            if (message.message == WM_QUIT) return;
            if (message.message == kReport) session.pending = true;
        } while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        if (session.pending) {
            session.pending = false;
            onChange();
        }
    }
}

void Watch(WatcherState& state, const std::function<void()>& onChange) noexcept {
    Session session{state};
    tSession = &session;
    Hooks hooks;
    MSG message;
    // Gives the thread its message queue before anyone may post to it.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hooks.lifetime =
        SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, nullptr, OnEvent, 0, 0, kHookFlags);
    hooks.names =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnEvent, 0, 0, kHookFlags);
    const bool watching = hooks.lifetime != nullptr && hooks.names != nullptr;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        if (watching) state.threadId = GetCurrentThreadId();
        state.starting = false;
    }
    state.ready.notify_all();
    if (watching) {
        // A window to watch given before Start: the watch is in place now.
        session.pending = state.wanted.load() != 0;
        try {
            if (session.pending) PostThreadMessageW(GetCurrentThreadId(), kReport, 0, 0);
            Run(session, onChange);
        } catch (...) {
            // onChange must not throw; should it, the sweep goes on without the watcher.
        }
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.threadId = 0;
    }
    tSession = nullptr;
}

class Win32DesktopWatcher final : public DesktopWatcher {
public:
    ~Win32DesktopWatcher() override { Stop(); }

    void Start(std::function<void()> onChange) override {
        Stop();
        std::unique_lock<std::mutex> lock(state.mutex);
        state.starting = true;
        state.worker.Start([this, onChange = std::move(onChange)] { Watch(state, onChange); });
        // Returns once the hooks are set (or have failed), so that Stop can always reach the
        // thread and no change made after Start is missed.
        state.ready.wait(lock, [this] { return !state.starting; });
    }

    void WatchWindow(WindowHandle window) override {
        // The hooks see every window; the callback compares with `wanted`, so the watch is in
        // place as soon as it is stored.
        if (state.wanted.exchange(window) == window || window == 0) return;
        state.Post(kReport);
    }

    // Not yet: the hooks cannot say when they are in place for a window, so the state sweep reads
    // Lumetra's title every time, as without a watcher.
    bool Watches(WindowHandle) const override { return false; }

    void Stop() override {
        state.worker.Stop([this] { state.Post(WM_QUIT); });
    }

private:
    WatcherState state;
};

}  // namespace

std::unique_ptr<DesktopWatcher> NewDesktopWatcher() { return std::make_unique<Win32DesktopWatcher>(); }

}  // namespace platform::win32
