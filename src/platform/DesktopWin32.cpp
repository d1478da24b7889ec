// The desktop seam on Windows: user32 for the windows, kernel32 for the executable's path.
// Text crosses the seam as UTF-8; Windows is asked through its wide (UTF-16) calls only, so
// no name or path depends on the active ANSI code page.

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <exception>
#include <system_error>
#include <vector>

#include "platform/Desktop.h"
#include "platform/Win32CopyDataDecision.h"

namespace platform {

namespace {

// Long enough for a hung window to be a hung window, short enough that a key press after it is
// handled within a few seconds.
constexpr UINT kCopyDataTimeoutMs = 3000;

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

}  // namespace

std::vector<TopLevelWindow> ListTopLevelWindows() {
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

std::string GetWindowTitle(WindowHandle window) {
    // GetWindowTextW is documented to read another process's title without sending it a message,
    // so a hung Lumetra cannot stall a scan; GetWindowTextLengthW has no such promise. So no
    // length first: the buffer grows until the title fits with room to spare.
    std::vector<wchar_t> title(256);
    for (;;) {
        const int capacity = static_cast<int>(title.size());
        const int length = GetWindowTextW(ToHwnd(window), title.data(), capacity);
        if (length < capacity - 1) return ToUtf8(title.data(), length);
        title.assign(title.size() * 2, L'\0');
    }
}

// Two calls into user32; neither waits for the window's process.
WindowText GetWindowClassAndTitle(WindowHandle window) {
    return {ClassNameOf(ToHwnd(window)), GetWindowTitle(window)};
}

CopyDataResult SendCopyData(WindowHandle window, std::uintptr_t dwData, const std::string& bytes) {
    COPYDATASTRUCT record{};
    record.dwData = dwData;
    record.cbData = static_cast<DWORD>(bytes.size());
    record.lpData = const_cast<char*>(bytes.data());  // the receiver gets a copy; ours is never written
    DWORD_PTR result = 0;
    SetLastError(ERROR_SUCCESS);  // a hung window may fail the call without setting an error
    const bool sent = SendMessageTimeoutW(ToHwnd(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record),
                                          SMTO_ABORTIFHUNG | SMTO_BLOCK, kCopyDataTimeoutMs, &result) != 0;
    if (sent) return CopyDataResult::Taken;
    const DWORD error = GetLastError();
    return win32::DecideCopyDataResult(false, error, IsWindow(ToHwnd(window)) != FALSE);
}

std::filesystem::path GetExecutablePath() {
    // MAX_PATH is only where the search starts: installs in deep folders have longer paths.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), size);
        if (length == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "GetModuleFileNameW");
        }
        if (length < size) {
            path.resize(length);
            return std::filesystem::path(path);
        }
        path.assign(path.size() * 2, L'\0');
    }
}

}  // namespace platform
