#pragma once
// Lumetra's main window as the plugin meets it on Windows: a top-level window of class
// "KorvaneWindow" whose title is Lumetra's title, taking copy-data records.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class StandInWindow {
public:
    // Called on the window thread, inside the window procedure, for every record.
    using CopyDataHandler = std::function<void(std::uintptr_t dwData, const std::string& bytes)>;

    // Makes the window on the calling thread, which must then run RunMessageLoop.
    StandInWindow(const std::string& utf8Title, CopyDataHandler onCopyData);
    ~StandInWindow();
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;

    // Returns once the window has been closed.
    void RunMessageLoop();

    // From any thread: the window shows this title once its thread gets to it.
    void PostTitle(const std::string& utf8Title);

    // From any thread: while hung, the window thread sits inside its window procedure and
    // answers nothing, so senders run into their bound.
    void SetHung(bool hung);

    // From any thread: how the window answers each record from now on. It is busy `busyMs` inside
    // its window procedure first; then it hands the record on and returns TRUE, or, when
    // `takesScripts` is false, drops it and returns FALSE, as Lumetra with scripting off.
    void SetAnswer(int busyMs, bool takesScripts);

    // From any thread: closes the window, which ends RunMessageLoop. Posts to a window that is
    // gone already are lost, harmlessly.
    void PostClose();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    HWND window = nullptr;   // set once, before any other thread learns of the window
    bool destroyed = false;  // window thread only
    CopyDataHandler onCopyData;
    std::atomic<bool> hung{false};
    std::atomic<int> busyMs{0};
    std::atomic<bool> takesScripts{true};
    std::mutex titleMutex;
    std::string pendingTitle;
};
