// The desktop watcher on Windows: out-of-context WinEvent hooks on a thread of their own, which
// Windows calls back from that thread's message loop, and a wait on the watched window's process.
// Woken by the system's events or by a message posted to the thread, never by a clock.

#include "platform/WindowsApi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/DesktopChangeLog.h"
#include "platform/Win32Backend.h"
#include "thread/StoppableWorker.h"

namespace platform::win32 {

namespace {

struct WatcherState {
    std::atomic<WindowHandle> wanted{0};  // read by the hook callback on every event
    std::mutex mutex;
    std::condition_variable ready;
    DWORD threadId = 0;           // guarded by mutex; 0 while no thread takes messages
    bool starting = false;        // guarded by mutex
    WindowHandle inPlace = 0;     // guarded by mutex: the window whose owner's end is waited for
    bool desktopInPlace = false;  // guarded by mutex: the hooks are set and their thread runs
    DesktopChangeLog log;         // guarded by mutex
    StoppableWorker worker;

    // Posts to the watching thread, if there is one. Under the mutex, so that the id is never
    // that of a thread that has ended.
    void Post(UINT message) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (threadId != 0) PostThreadMessageW(threadId, message, 0, 0);
    }

    template <typename Change>
    void Record(Change change) {
        const std::lock_guard<std::mutex> lock(mutex);
        change(log);
    }

    void SetInPlace(WindowHandle window) {
        const std::lock_guard<std::mutex> lock(mutex);
        inPlace = window;
    }
};

// Posted to the watching thread: a report is due (a hook saw a change).
constexpr UINT kReport = WM_APP + 1;
// Posted to the watching thread: the window to watch changed.
constexpr UINT kMoveWatch = WM_APP + 2;
// Posted by the system's wait: the process that owns the window in wParam has ended.
constexpr UINT kOwnerEnded = WM_APP + 3;

// A wait on the process that owns the watched window. A process that dies takes its windows
// with it; Windows then raises their destruction events, but Wine does not, and a killed Lumetra
// would be vouched for until the next sweep.
struct OwnerWait {
    DWORD threadId = 0;  // the watching thread
    WindowHandle window = 0;
    HANDLE process = nullptr;
    HANDLE wait = nullptr;
};

void CALLBACK OnOwnerEnded(PVOID context, BOOLEAN) noexcept {
    const auto* owner = static_cast<const OwnerWait*>(context);
    PostThreadMessageW(owner->threadId, kOwnerEnded, owner->window, 0);
}

// True once the wait is in place. A window of this process is never vouched for: the hooks skip
// its events.
bool StartOwnerWait(OwnerWait& owner, WindowHandle window) {
    owner.window = window;
    DWORD processId = 0;
    if (GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &processId) == 0) return false;
    if (processId == GetCurrentProcessId()) return false;
    owner.process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (owner.process == nullptr) return false;
    if (!RegisterWaitForSingleObject(&owner.wait, owner.process, OnOwnerEnded, &owner, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        owner.wait = nullptr;
        return false;
    }
    // Gone meanwhile (a window's id is not its process's): its end may have come before the wait.
    return IsWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

void EndOwnerWait(OwnerWait& owner) {
    // Returns once a callback under way has posted; a message it posted names the old window.
    if (owner.wait != nullptr) UnregisterWaitEx(owner.wait, INVALID_HANDLE_VALUE);
    if (owner.process != nullptr) CloseHandle(owner.process);
    owner.wait = nullptr;
    owner.process = nullptr;
    owner.window = 0;
}

// One watching session, on the thread that runs it.
struct Session {
    WatcherState& state;
    OwnerWait owner;
    bool pending = false;  // a report is due at the end of this loop turn

    void Due() {
        if (pending) return;
        pending = true;
        // Hooks are called from within the loop's wait for messages, which a posted message ends.
        PostThreadMessageW(GetCurrentThreadId(), kReport, 0, 0);
    }

    void MoveWatch() {
        const WindowHandle window = state.wanted.load();
        if (window == owner.window) return;
        EndOwnerWait(owner);
        state.SetInPlace(0);
        if (window == 0) return;
        if (StartOwnerWait(owner, window)) state.SetInPlace(window);
        // In place or not, the owner looks again: the window may have changed since its look.
        state.Record([](DesktopChangeLog& log) { log.WatchedWindow(); });
        Due();
    }

    void OwnerEnded(WindowHandle window) {
        if (window != owner.window || window == 0) return;  // posted before the watch moved
        state.SetInPlace(0);
        state.Record([](DesktopChangeLog& log) { log.WatchedWindow(); });
        Due();
    }
};

// Windows calls the hooks on the thread that set them, so the session is found through it.
thread_local Session* tSession = nullptr;

// Records what the event changes for the owner; false when nothing. A new or newly shown
// top-level window, or one with a new title, may be Lumetra's (a class never changes on Windows);
// another window's end or hiding changes nothing the owner would find.
bool RecordEvent(WatcherState& state, DWORD event, HWND window, LONG object, LONG child) noexcept {
    if (window == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return false;
    const auto handle = reinterpret_cast<WindowHandle>(window);
    if (handle == state.wanted.load()) {
        state.Record([](DesktopChangeLog& log) { log.WatchedWindow(); });
        return true;
    }
    if (event != EVENT_OBJECT_CREATE && event != EVENT_OBJECT_SHOW && event != EVENT_OBJECT_NAMECHANGE) {
        return false;
    }
    // Child windows and controls raise these too. GetAncestor sends no message.
    if (GetAncestor(window, GA_ROOT) != window) return false;
    state.Record([handle](DesktopChangeLog& log) { log.Window(handle); });
    return true;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                      DWORD) noexcept {
    Session* session = tSession;
    if (session == nullptr) return;
    try {
        if (RecordEvent(session->state, event, window, object, child)) session->Due();
    } catch (...) {
        // The record's memory: the owner's sweep is the safety net.
    }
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
            // A report (kReport) is due already: `pending` says so.
            if (message.message == WM_QUIT) return;
            if (message.message == kMoveWatch) session.MoveWatch();
            if (message.message == kOwnerEnded) session.OwnerEnded(message.wParam);
        } while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        if (session.pending) {
            session.pending = false;
            onChange();
        }
    }
}

void Watch(WatcherState& state, const std::function<void()>& onChange) noexcept {
    Session session{state, {}};
    session.owner.threadId = GetCurrentThreadId();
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
        if (watching) {
            state.threadId = GetCurrentThreadId();
            state.desktopInPlace = true;
            state.log.Everything();
        }
        state.starting = false;
    }
    state.ready.notify_all();
    if (watching) {
        try {
            // The desktop-wide watch is in place, and so is the watch on a window given before Start.
            session.Due();
            session.MoveWatch();
            Run(session, onChange);
        } catch (...) {
            // onChange must not throw; should it, the sweep goes on without the watcher.
        }
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.threadId = 0;
        state.desktopInPlace = false;
        state.inPlace = 0;
    }
    EndOwnerWait(session.owner);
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
        // The hooks see every window and compare with `wanted`, so their part of the watch is in
        // place as soon as it is stored; the thread then waits on the window's process.
        if (state.wanted.exchange(window) == window) return;
        state.Post(kMoveWatch);
    }

    bool Watches(WindowHandle window) const override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // A window no longer named is not vouched for, even before the thread has let it go.
        return window != 0 && state.inPlace == window && state.wanted.load() == window;
    }

    bool WatchesDesktop() const override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        return state.desktopInPlace;
    }

    DesktopChanges TakeChanges() override {
        const std::lock_guard<std::mutex> lock(state.mutex);
        return state.log.Take();
    }

    void Stop() override {
        state.worker.Stop([this] { state.Post(WM_QUIT); });
    }

private:
    mutable WatcherState state;
};

}  // namespace

std::unique_ptr<DesktopWatcher> NewDesktopWatcher() { return std::make_unique<Win32DesktopWatcher>(); }

}  // namespace platform::win32
