#include "support/FakeDesktop.h"

#include <mutex>
#include <utility>

namespace {

std::mutex mutex;
std::vector<fake_desktop::Window> windows;
std::vector<fake_desktop::CopyData> records;
std::function<void(const fake_desktop::CopyData&)> onCopyData;
std::filesystem::path executablePath = "/nonexistent/lumetra-plugin";
int enumerations = 0;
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

void ShowLumetra(const std::string& title) {
    if (title.empty()) {
        SetWindows({});
    } else {
        SetWindows({{0x100, "OtherWindow", "Editor"}, {0x200, "KorvaneWindow", title}});
    }
}

}  // namespace fake_desktop

namespace platform {

void EnumerateTopLevelWindows(const std::function<bool(WindowHandle)>& visit) {
    std::vector<fake_desktop::Window> snapshot;
    {
        std::lock_guard<std::mutex> lock(mutex);
        snapshot = windows;
        ++enumerations;
    }
    for (const auto& window : snapshot) {
        if (!visit(window.handle)) return;
    }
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

std::string GetWindowClassName(WindowHandle window) { return Read(window, &fake_desktop::Window::className); }

std::string GetWindowTitle(WindowHandle window) { return Read(window, &fake_desktop::Window::title); }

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

}  // namespace platform
