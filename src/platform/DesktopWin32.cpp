// The desktop seam on Windows: user32 for the windows; the watcher lives in DesktopWatcherWin32.cpp.
// Text crosses the seam as UTF-8; Windows is asked through its wide (UTF-16) calls only, so
// no name or path depends on the active ANSI code page.

#include "platform/WindowsApi.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/Win32Backend.h"
#include "platform/Win32CopyDataDecision.h"

namespace platform {

namespace {

static_assert(win32::kErrorAccessDenied == ERROR_ACCESS_DENIED);
static_assert(win32::kErrorInvalidWindowHandle == ERROR_INVALID_WINDOW_HANDLE);
static_assert(win32::kErrorTimeout == ERROR_TIMEOUT);

// The longest class name Windows keeps, terminator included.
constexpr int kClassNameCapacity = 256;

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }

std::string ToUtf8(const wchar_t* text, int length) {
    if (length <= 0) return "";
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "";
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::string ClassNameOf(HWND window) {
    wchar_t name[kClassNameCapacity] = {};
    const UINT length = RealGetWindowClassW(window, name, kClassNameCapacity);
    return ToUtf8(name, static_cast<int>(length));
}

struct WindowList {
    std::vector<HWND> windows;
    std::exception_ptr failure;
};

// Only collects: the classes are read after EnumWindows has returned, so nothing of ours ever
// unwinds through user32's frames.
BOOL CALLBACK CollectWindow(HWND window, LPARAM listAddress) noexcept {
    auto* list = reinterpret_cast<WindowList*>(listAddress);
    try {
        list->windows.push_back(window);
        return TRUE;
    } catch (...) {
        list->failure = std::current_exception();
        return FALSE;
    }
}

class Win32Desktop final : public Desktop {
public:
    std::vector<TopLevelWindow> ListTopLevelWindows() override {
        WindowList list;
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
        if (list.failure) std::rethrow_exception(list.failure);
        std::vector<TopLevelWindow> windows;
        windows.reserve(list.windows.size());
        for (const HWND window : list.windows) {
            windows.push_back({reinterpret_cast<WindowHandle>(window), ClassNameOf(window)});
        }
        return windows;
    }

    std::string GetWindowTitle(WindowHandle window) override {
        // GetWindowTextW is documented to read another process's title without sending it a
        // message, so a hung Lumetra cannot stall a scan; GetWindowTextLengthW has no such promise.
        // So no length first: the buffer grows until the title fits with room to spare.
        std::vector<wchar_t> title(256);
        for (;;) {
            const int capacity = static_cast<int>(title.size());
            const int length = GetWindowTextW(ToHwnd(window), title.data(), capacity);
            if (length < capacity - 1) return ToUtf8(title.data(), length);
            title.assign(title.size() * 2, L'\0');
        }
    }

    // Two calls into user32; neither waits for the window's process.
    WindowText GetWindowClassAndTitle(WindowHandle window) override {
        return {ClassNameOf(ToHwnd(window)), GetWindowTitle(window)};
    }

    CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes,
                                std::chrono::milliseconds bound) override {
        COPYDATASTRUCT record{};
        record.dwData = dwData;
        record.cbData = static_cast<DWORD>(bytes.size());
        record.lpData = const_cast<char*>(bytes.data());  // the receiver gets a copy; ours is never written
        DWORD_PTR result = 0;
        SetLastError(ERROR_SUCCESS);  // a hung window may fail the call without setting an error
        const UINT timeoutMs = static_cast<UINT>(std::max<std::chrono::milliseconds::rep>(1, bound.count()));
        const bool sent = SendMessageTimeoutW(ToHwnd(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record),
                                              SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &result) != 0;
        if (sent) return win32::DecideCopyDataResult(true, result != 0, ERROR_SUCCESS, true);
        const DWORD error = GetLastError();
        return win32::DecideCopyDataResult(false, false, error, IsWindow(ToHwnd(window)) != FALSE);
    }

    std::unique_ptr<DesktopWatcher> NewWatcher() override { return win32::NewDesktopWatcher(); }
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop() { return std::make_unique<Win32Desktop>(); }

}  // namespace platform
