/*
 * Makes real Win32 windows for tests. TestWindow registers its class and creates a window on the
 * caller's thread. CopyDataReceiver starts a thread that creates a hidden window, points the
 * window's GWLP_USERDATA at the receiver and runs a message loop. The shared Procedure passes
 * messages to OnMessage, which stores each WM_COPYDATA record under the mutex and, while hung,
 * holds it until Release. Hang, Release, Answer and RunScripts change under that mutex how later
 * records are handled, and Records returns a copy.
 */
#include "TestWindows.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ScratchFolder.h"

namespace {

// One procedure for every test window, so that a class name can serve both kinds of window.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // WM_NCCREATE comes before the other creation messages. lpCreateParams is the receiver passed
    // to CreateWindowExW, or null for a TestWindow, and storing it lets later messages find it.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* receiver = reinterpret_cast<CopyDataReceiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Plain TestWindows, and any message before WM_NCCREATE, have no receiver and get default
    // handling.
    if (receiver == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return receiver->OnMessage(window, message, wParam, lParam);
}

void RegisterClassOnce(const std::wstring& className) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    // A class of this name registered earlier by another test window or receiver is reused, not
    // treated as an error.
    if (RegisterClassW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("RegisterClassW failed");
    }
}

HWND CreateTopLevel(const std::wstring& className, const std::wstring& title, bool visible, void* parameter) {
    HWND window =
        CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                        0, 0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), parameter);
    if (window == nullptr) throw std::runtime_error("CreateWindowExW failed");
    return window;
}

}  // namespace

std::wstring Widen(const std::string& utf8) {
    // An empty input returns at once, because MultiByteToWideChar fails on a length of zero;
    // otherwise it measures the UTF-16 length first, then converts into a string of that size.
    if (utf8.empty()) return L"";
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

TestWindow::TestWindow(const std::wstring& className, const std::wstring& title, bool visible) {
    RegisterClassOnce(className);
    window = CreateTopLevel(className, title, visible, nullptr);
}

TestWindow::~TestWindow() { DestroyWindow(window); }

CopyDataReceiver::CopyDataReceiver(const std::wstring& className, const std::wstring& title) {
    std::unique_lock<std::mutex> lock(mutex);
    thread = std::thread(&CopyDataReceiver::Run, this, className, title);
    // The constructor blocks until Run has stored the window, so Handle is valid as soon as
    // construction ends.
    changed.wait(lock, [this] { return window != nullptr; });
}

CopyDataReceiver::~CopyDataReceiver() {
    // Release comes first so that a handler waiting inside WM_COPYDATA returns and the thread can
    // take WM_CLOSE; while the handler is hung, join would wait forever.
    Release();
    PostMessageW(window, WM_CLOSE, 0, 0);
    thread.join();
}

void CopyDataReceiver::Hang() {
    std::lock_guard<std::mutex> lock(mutex);
    hung = true;
}

void CopyDataReceiver::Release() {
    std::lock_guard<std::mutex> lock(mutex);
    hung = false;
    changed.notify_all();
}

void CopyDataReceiver::Answer(LRESULT result) {
    std::lock_guard<std::mutex> lock(mutex);
    answer = result;
}

void CopyDataReceiver::RunScripts() {
    std::lock_guard<std::mutex> lock(mutex);
    runsScripts = true;
}

std::vector<CopyDataRecord> CopyDataReceiver::Records() {
    std::lock_guard<std::mutex> lock(mutex);
    return records;
}

// The window is created on this thread because a window's messages are dispatched only by the
// thread that created it.
void CopyDataReceiver::Run(const std::wstring& className, const std::wstring& title) noexcept {
    try {
        RegisterClassOnce(className);
        HWND created = CreateTopLevel(className, title, false, this);
        {
            std::lock_guard<std::mutex> lock(mutex);
            window = created;
            changed.notify_all();
        }
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    } catch (...) {
        std::abort();  // a test fixture that cannot make its window cannot test anything
    }
}

LRESULT CopyDataReceiver::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_COPYDATA: {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The lock guards the record list and flags. While hung, the wait below releases it,
            // so Hang, Release and Records stay usable from the test thread.
            std::unique_lock<std::mutex> lock(mutex);
            const auto* bytes = static_cast<const char*>(record->lpData);
            CopyDataRecord taken{record->dwData,
                                 record->cbData == 0 ? std::string() : std::string(bytes, record->cbData), ""};
            if (runsScripts) {
                try {
                    // With RunScripts on, the record's bytes are taken as a UTF-8 file path, and
                    // the file is read and removed. A failure is kept in script as text instead of
                    // ending the window thread.
                    const std::filesystem::path file = std::filesystem::u8path(taken.bytes);
                    taken.script = ReadBytes(file);
                    std::filesystem::remove(file);
                } catch (const std::exception& error) {
                    taken.script = std::string("(not run: ") + error.what() + ")";
                }
            }
            records.push_back(std::move(taken));
            // The sender of WM_COPYDATA waits until this handler returns, so while hung the record
            // is already stored but the sender gets no answer.
            changed.wait(lock, [this] { return !hung; });
            return answer;
        }
        case WM_DESTROY:
            // Ends the loop in Run, which lets the destructor's join finish.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}
