/*
 * Shows a visible window of the class the plugin looks for and answers its copy-data records. The
 * window procedure finds the object through GWLP_USERDATA, set from the creation parameter.
 * RunMessageLoop must run on the creating thread for any message to be handled. Other threads
 * reach the window only through posted messages and shared flags. PostTitle stores a title under
 * titleMutex and posts kShowPendingTitle, SetHung posts kHang to block the window thread,
 * SetAnswer sets a delay and whether records are taken, and PostClose ends the loop through
 * WM_DESTROY.
 */
#include "StandInWindow.h"

#include <iostream>
#include <stdexcept>

#include "Utf8.h"

namespace {

constexpr const wchar_t* kClassName = L"KorvaneWindow";
// Application messages, posted so that their work runs on the window's own thread.
constexpr UINT kShowPendingTitle = WM_APP + 1;
constexpr UINT kHang = WM_APP + 2;

}  // namespace

StandInWindow::StandInWindow(const std::string& utf8Title, CopyDataHandler onCopyData)
    : onCopyData(std::move(onCopyData)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &StandInWindow::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass) == 0) throw std::runtime_error("cannot register the window class");
    window = CreateWindowExW(0, kClassName, Widen(utf8Title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                             40, 640, 240, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) throw std::runtime_error("cannot create the window");
}

StandInWindow::~StandInWindow() {
    // After WM_DESTROY the handle is no longer valid, so the window is not destroyed twice.
    if (!destroyed) DestroyWindow(window);
}

void StandInWindow::RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void StandInWindow::PostTitle(const std::string& utf8Title) {
    {
        std::lock_guard<std::mutex> lock(titleMutex);
        // A title equal to the pending one posts nothing, so repeated answers with the same title
        // raise no extra event.
        if (pendingTitle == utf8Title) return;
        pendingTitle = utf8Title;
    }
    PostMessageW(window, kShowPendingTitle, 0, 0);
}

void StandInWindow::SetHung(bool hang) {
    // exchange makes a repeated call with the same value do nothing. Only a change to true posts
    // kHang; a change back to false ends the wait in that handler.
    if (hung.exchange(hang) == hang) return;
    if (hang) PostMessageW(window, kHang, 0, 0);
}

void StandInWindow::SetAnswer(int busy, bool takes) {
    busyMs = busy;
    takesScripts = takes;
}

void StandInWindow::PostClose() { PostMessageW(window, WM_CLOSE, 0, 0); }

LRESULT CALLBACK StandInWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* self = reinterpret_cast<StandInWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(window, message, wParam, lParam);
}

LRESULT StandInWindow::OnMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_COPYDATA: {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The sender of WM_COPYDATA waits for this handler, so the delay holds it for busyMs
            // milliseconds.
            if (busyMs > 0) Sleep(static_cast<DWORD>(busyMs.load()));
            // With takesScripts off the record is dropped and FALSE returned. With it on,
            // onCopyData runs and TRUE is returned, even if onCopyData throws and the loss is only
            // logged.
            if (!takesScripts) return FALSE;
            try {
                const auto* bytes = static_cast<const char*>(record->lpData);
                onCopyData(record->dwData,
                           record->cbData == 0 ? std::string() : std::string(bytes, record->cbData));
            } catch (const std::exception& error) {
                std::cerr << "lumetra-sim-win32: a record was lost: " << error.what() << std::endl;
            }
            return TRUE;
        }
        case kShowPendingTitle: {
            std::string title;
            {
                std::lock_guard<std::mutex> lock(titleMutex);
                // Only the latest title is shown: after several PostTitle calls, each posted
                // message shows the last one stored.
                title = pendingTitle;
            }
            SetWindowTextW(handle, Widen(title).c_str());
            // Windows raises this event itself for a new title; Wine does not, and the plugin's
            // watcher listens for it. On Windows the watcher merely hears it twice.
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, handle, OBJID_WINDOW, CHILDID_SELF);
            return 0;
        }
        case kHang:
            while (hung) Sleep(20);
            return 0;
        case WM_DESTROY:
            // Raised by Windows itself, not by Wine: the plugin's keys go dark at once.
            NotifyWinEvent(EVENT_OBJECT_DESTROY, handle, OBJID_WINDOW, CHILDID_SELF);
            // Marks the handle gone for the destructor; PostQuitMessage then ends RunMessageLoop.
            destroyed = true;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(handle, message, wParam, lParam);
    }
}
