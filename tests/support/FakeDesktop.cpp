#include "support/FakeDesktop.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex mutex;
std::vector<fake_desktop::Window> windows;
std::vector<fake_desktop::CopyData> records;
std::function<void(const fake_desktop::CopyData&)> onCopyData;
std::filesystem::path executablePath = "/nonexistent/lumetra-plugin";
int enumerations = 0;
int titleReads = 0;
platform::WindowHandle watchedWindow = 0;
// Whether Watches answers true for the watched window: off until a test plays a reliable watcher.
bool watchIsTrusted = false;

// A started watcher's callback; `calling` is held while it runs, so that Stop can wait for it.
struct Hook {
    std::mutex calling;
    std::function<void()> onChange;  // empty once stopped
};
std::vector<std::shared_ptr<Hook>> hooks;
platform::CopyDataResult copyDataResult = platform::CopyDataResult::Taken;

}  // namespace

namespace fake_desktop {

void SetWindows(std::vector<Window> list) {
    std::lock_guard<std::mutex> lock(mutex);
    windows = std::move(list);
}

void SetExecutablePath(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(mutex);
    executablePath = path;
}

void SetOnCopyData(std::function<void(const CopyData&)> reaction) {
    std::lock_guard<std::mutex> lock(mutex);
    onCopyData = std::move(reaction);
}

void SetCopyDataResult(platform::CopyDataResult result) {
    std::lock_guard<std::mutex> lock(mutex);
    copyDataResult = result;
}

std::vector<CopyData> TakeCopyData() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(records, {});
}

int EnumerationCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return enumerations;
}

int TitleReadCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return titleReads;
}

void FireDesktopChanges(int times) {
    std::vector<std::shared_ptr<Hook>> started;
    {
        std::lock_guard<std::mutex> lock(mutex);
        started = hooks;
    }
    for (int i = 0; i < times; ++i) {
        for (const auto& hook : started) {
            std::lock_guard<std::mutex> calling(hook->calling);
            if (hook->onChange) hook->onChange();
        }
    }
}

void TrustWatch(bool trusted) {
    std::lock_guard<std::mutex> lock(mutex);
    watchIsTrusted = trusted;
}

int StartedWatchers() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(hooks.size());
}

platform::WindowHandle WatchedWindow() {
    std::lock_guard<std::mutex> lock(mutex);
    return watchedWindow;
}

void ShowLumetra(const std::string& title) {
    if (title.empty()) {
        SetWindows({});
    } else {
        SetWindows({{0x100, "OtherWindow", "Editor"}, {0x200, "KorvaneWindow", title}});
    }
}

}  // namespace fake_desktop

namespace platform {

std::vector<TopLevelWindow> ListTopLevelWindows() {
    std::lock_guard<std::mutex> lock(mutex);
    ++enumerations;
    std::vector<TopLevelWindow> list;
    for (const auto& window : windows) list.push_back({window.handle, window.className});
    return list;
}

namespace {

template <typename Field>
std::string Read(WindowHandle handle, Field field) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& window : windows) {
        if (window.handle == handle) return window.*field;
    }
    return "";
}

}  // namespace

std::string GetWindowTitle(WindowHandle window) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++titleReads;
    }
    return Read(window, &fake_desktop::Window::title);
}

WindowText GetWindowClassAndTitle(WindowHandle window) {
    return {Read(window, &fake_desktop::Window::className), GetWindowTitle(window)};
}

CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes) {
    fake_desktop::CopyData record{window, dwData, bytes};
    std::function<void(const fake_desktop::CopyData&)> reaction;
    CopyDataResult result;
    {
        std::lock_guard<std::mutex> lock(mutex);
        records.push_back(record);
        reaction = onCopyData;
        result = copyDataResult;
    }
    if (reaction && result == CopyDataResult::Taken) reaction(record);
    return result;
}

std::filesystem::path GetExecutablePath() {
    std::lock_guard<std::mutex> lock(mutex);
    return executablePath;
}

struct DesktopWatcher::State {
    std::shared_ptr<Hook> hook = std::make_shared<Hook>();
};

DesktopWatcher::DesktopWatcher() : state(std::make_unique<State>()) {}

DesktopWatcher::~DesktopWatcher() { Stop(); }

void DesktopWatcher::Start(std::function<void()> onChange) {
    Stop();
    {
        std::lock_guard<std::mutex> calling(state->hook->calling);
        state->hook->onChange = std::move(onChange);
    }
    std::lock_guard<std::mutex> lock(mutex);
    hooks.push_back(state->hook);
}

void DesktopWatcher::WatchWindow(WindowHandle window) {
    std::lock_guard<std::mutex> lock(mutex);
    watchedWindow = window;
}

bool DesktopWatcher::Watches(WindowHandle window) const {
    std::lock_guard<std::mutex> lock(mutex);
    return watchIsTrusted && window != 0 && window == watchedWindow;
}

void DesktopWatcher::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        hooks.erase(std::remove(hooks.begin(), hooks.end(), state->hook), hooks.end());
    }
    std::lock_guard<std::mutex> calling(state->hook->calling);
    state->hook->onChange = nullptr;
}

}  // namespace platform
