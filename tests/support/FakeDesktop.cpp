/*
 * Implements the scripted desktop and the watchers it hands out, with every shared field behind
 * the one desktop mutex. Window reads are counted, and each copy-data hand-over is recorded before
 * anything else happens to it. A watcher registers a shared Hook in `hooks`. CallWatchers calls
 * each hook under that hook's own `calling` mutex, so a watcher's Stop, which empties the callback
 * under the same mutex, waits for any call under way. All watchers share one change log, one
 * watched window and the trust flags.
 */
#include "support/FakeDesktop.h"

#include <algorithm>
#include <utility>

class FakeWatcher final : public platform::DesktopWatcher {
public:
    explicit FakeWatcher(FakeDesktop& desktop) : desktop(desktop) {}
    ~FakeWatcher() override { Stop(); }

    void Start(std::function<void()> onChange) override {
        // A second Start unregisters the hook first, so it is never in `hooks` twice.
        Stop();
        {
            std::lock_guard<std::mutex> calling(hook->calling);
            hook->onChange = std::move(onChange);
        }
        std::lock_guard<std::mutex> lock(desktop.mutex);
        desktop.hooks.push_back(hook);
    }

    void WatchWindow(platform::WindowHandle window) override {
        std::lock_guard<std::mutex> lock(desktop.mutex);
        desktop.watchedWindow = window;
    }

    bool Watches(platform::WindowHandle window) const override {
        std::lock_guard<std::mutex> lock(desktop.mutex);
        // Handle 0 never counts as watched, even while `watchedWindow` is still 0, and nothing
        // counts until the test trusts the watch.
        return desktop.watchIsTrusted && window != 0 && window == desktop.watchedWindow;
    }

    bool WatchesDesktop() const override {
        std::lock_guard<std::mutex> lock(desktop.mutex);
        return desktop.desktopWatchIsTrusted;
    }

    platform::DesktopChanges TakeChanges() override {
        std::lock_guard<std::mutex> lock(desktop.mutex);
        // The log is shared, so the first watcher to take it empties it for every other watcher.
        return desktop.changeLog.Take();
    }

    void Stop() override {
        {
            std::lock_guard<std::mutex> lock(desktop.mutex);
            // Unregistering first keeps later CallWatchers away from this hook. Locking `calling`
            // then waits for a call that copied the list earlier, and the emptied callback turns
            // any such later call into a no-op.
            desktop.hooks.erase(std::remove(desktop.hooks.begin(), desktop.hooks.end(), hook), desktop.hooks.end());
        }
        std::lock_guard<std::mutex> calling(hook->calling);
        hook->onChange = nullptr;
    }

private:
    FakeDesktop& desktop;
    std::shared_ptr<FakeDesktop::Hook> hook = std::make_shared<FakeDesktop::Hook>();
};

// Wakes any SendCopyData still waiting in a hang.
FakeDesktop::~FakeDesktop() { Hang(false); }

void FakeDesktop::SetWindows(std::vector<Window> list) {
    std::lock_guard<std::mutex> lock(mutex);
    windows = std::move(list);
}

void FakeDesktop::ShowLumetra(const std::string& title) {
    if (title.empty()) {
        SetWindows({});
    } else {
        // An unrelated window comes first, so finding Lumetra means looking past it.
        SetWindows({{0x100, "OtherWindow", "Editor"}, {0x200, "KorvaneWindow", title}});
    }
}

void FakeDesktop::SetOnCopyData(std::function<void(const CopyData&)> reaction) {
    std::lock_guard<std::mutex> lock(mutex);
    onCopyData = std::move(reaction);
}

void FakeDesktop::SetCopyDataResult(platform::CopyDataResult result) {
    std::lock_guard<std::mutex> lock(mutex);
    copyDataResult = result;
}

void FakeDesktop::Hang(bool value) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        hung = value;
    }
    // Notified after the lock is released; waiters recheck `hung` and still report TimedOut.
    unhung.notify_all();
}

std::vector<FakeDesktop::CopyData> FakeDesktop::TakeCopyData() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(records, {});
}

int FakeDesktop::EnumerationCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return enumerations;
}

int FakeDesktop::TitleReadCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return titleReads;
}

void FakeDesktop::FireDesktopChanges(int times) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        changeLog.Everything();
    }
    CallWatchers(times);
}

void FakeDesktop::FireChanges(const platform::DesktopChanges& changes) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (changes.everything) changeLog.Everything();
        if (changes.watchedWindow) changeLog.WatchedWindow();
        for (platform::WindowHandle window : changes.windows) changeLog.Window(window);
    }
    CallWatchers(1);
}

void FakeDesktop::CallWatchers(int times) {
    std::vector<std::shared_ptr<Hook>> started;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The list is copied so callbacks run without `mutex` held. A callback that lists windows
        // or takes changes would otherwise deadlock on this non-recursive mutex.
        started = hooks;
    }
    // Rounds run in order: with times 3 and watchers A and B, the calls go A, B, A, B, A, B.
    for (int i = 0; i < times; ++i) {
        for (const auto& hook : started) {
            std::lock_guard<std::mutex> calling(hook->calling);
            if (hook->onChange) hook->onChange();
        }
    }
}

void FakeDesktop::TrustWatch(bool trusted) {
    std::lock_guard<std::mutex> lock(mutex);
    watchIsTrusted = trusted;
}

void FakeDesktop::TrustDesktopWatch(bool trusted) {
    std::lock_guard<std::mutex> lock(mutex);
    desktopWatchIsTrusted = trusted;
}

int FakeDesktop::StartedWatchers() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(hooks.size());
}

platform::WindowHandle FakeDesktop::WatchedWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    return watchedWindow;
}

std::vector<platform::TopLevelWindow> FakeDesktop::ListTopLevelWindows() {
    std::lock_guard<std::mutex> lock(mutex);
    ++enumerations;
    std::vector<platform::TopLevelWindow> list;
    // Only handles and classes are given here; titles cost a separate, counted GetWindowTitle.
    for (const auto& window : windows) list.push_back({window.handle, window.className});
    return list;
}

std::string FakeDesktop::GetWindowTitle(platform::WindowHandle handle) {
    std::lock_guard<std::mutex> lock(mutex);
    ++titleReads;
    for (const auto& window : windows) {
        if (window.handle == handle) return window.title;
    }
    return "";
}

platform::WindowText FakeDesktop::GetWindowClassAndTitle(platform::WindowHandle handle) {
    std::string className;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& window : windows) {
            // No break: with duplicate handles the last match wins.
            if (window.handle == handle) className = window.className;
        }
    }
    // The title is read after the lock is released, since GetWindowTitle locks the same mutex and
    // counts this read too.
    return {className, GetWindowTitle(handle)};
}

platform::CopyDataResult FakeDesktop::SendCopyData(platform::WindowHandle window, std::uintptr_t dwData,
                                                   const std::string& bytes, std::chrono::milliseconds bound) {
    CopyData record{window, dwData, bytes, bound};
    std::function<void(const CopyData&)> reaction;
    platform::CopyDataResult result;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Every hand-over is recorded, whether it hangs, fails or is taken.
        records.push_back(record);
        if (hung) {
            // Waits for the whole bound or until Hang(false), and times out either way.
            unhung.wait_for(lock, bound, [this] { return !hung; });
            return platform::CopyDataResult::TimedOut;
        }
        // Copied under the lock and run after it, so the reaction may call back into the desktop.
        reaction = onCopyData;
        result = copyDataResult;
    }
    if (reaction && result == platform::CopyDataResult::Taken) reaction(record);
    return result;
}

std::unique_ptr<platform::DesktopWatcher> FakeDesktop::NewWatcher() { return std::make_unique<FakeWatcher>(*this); }
