// The window probe of WindowProbeX11.cpp for the Windows build under Wine: the same requests and
// reports, with out-of-context WinEvents in place of X events.
//   "appeared <window> <ns>"   a top-level window made since the start is or has become Lumetra's;
//                              <ns>: when its creation event came
//   "clock"                ->  "clock <ns>"
//   "title <window> <text>"->  "titled <ns>" once the window's owner has taken the new title and
//                              the name-change event is raised, as Windows raises it for a new
//                              title (Wine leaves that to the owner); <ns>: the moment before
// <ns>: the performance counter in nanoseconds. Ends when standard input closes.
// usage: window-probe-win32.exe

#include <windows.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

const std::wstring kWindowClass = L"KorvaneWindow";
const std::wstring kTitleMarker = L" - Lumetra";
constexpr UINT kTitleBound = 5000;

std::mutex outputMutex;
DWORD loopThread = 0;
// Windows made since the start that are not Lumetra's yet, and when each was heard of; touched by
// the hook only, which runs on the loop's thread.
std::map<HWND, long long> pending;

long long Now() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart / frequency * 1000000000LL + counter.QuadPart % frequency * 1000000000LL / frequency;
}

void Say(const std::string& line) {
    const std::lock_guard<std::mutex> lock(outputMutex);
    std::cout << line << std::endl;
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

bool IsLumetraWindow(HWND window) {
    wchar_t className[256] = {};
    RealGetWindowClassW(window, className, 255);
    if (className != kWindowClass) return false;
    wchar_t title[1024] = {};
    InternalGetWindowText(window, title, 1024);
    return std::wstring(title).find(kTitleMarker) != std::wstring::npos;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) noexcept {
    if (window == nullptr || object != OBJID_WINDOW || child != CHILDID_SELF) return;
    try {
        if (event == EVENT_OBJECT_CREATE) {
            if (GetAncestor(window, GA_ROOT) != window) return;
            pending[window] = Now();
        } else if (event == EVENT_OBJECT_DESTROY) {
            pending.erase(window);
            return;
        }
        const auto found = pending.find(window);
        if (found == pending.end() || !IsLumetraWindow(window)) return;
        Say("appeared " + std::to_string(reinterpret_cast<std::uintptr_t>(window)) + ' ' +
            std::to_string(found->second));
        pending.erase(found);
    } catch (...) {
        // A report lost: the driver waits for it in vain and says so.
    }
}

void Request(const std::string& line) {
    if (line == "clock") {
        Say("clock " + std::to_string(Now()));
    } else if (line.rfind("title ", 0) == 0) {
        const std::size_t space = line.find(' ', 6);
        if (space == std::string::npos) throw std::invalid_argument("title needs a window and a text");
        const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoull(line.substr(6, space - 6))));
        const std::wstring title = Widen(line.substr(space + 1));
        const long long asked = Now();
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()), SMTO_ABORTIFHUNG,
                                kTitleBound, &result) == 0) {
            throw std::runtime_error("the window took no new title");
        }
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_WINDOW, CHILDID_SELF);
        Say("titled " + std::to_string(asked));
    } else {
        throw std::invalid_argument("unknown request: " + line);
    }
}

void ReadRequests() noexcept {
    try {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Request(line);
        }
    } catch (const std::exception& error) {
        std::cerr << "window-probe-win32: " << error.what() << std::endl;
    }
    PostThreadMessageW(loopThread, WM_QUIT, 0, 0);
}

}  // namespace

int main() {
    loopThread = GetCurrentThreadId();
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue, before anyone posts
    // Created, destroyed, shown, hidden; then new titles. Not the location changes between them.
    const DWORD flags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    HWINEVENTHOOK lifetime = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, nullptr, OnEvent, 0, 0, flags);
    HWINEVENTHOOK names =
        SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, OnEvent, 0, 0, flags);
    if (lifetime == nullptr || names == nullptr) {
        std::cerr << "window-probe-win32: cannot hook the desktop's events" << std::endl;
        return 1;
    }
    Say("ready");
    std::thread reader(ReadRequests);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    reader.join();
    UnhookWinEvent(lifetime);
    UnhookWinEvent(names);
    return 0;
}
