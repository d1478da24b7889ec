#pragma once
// Real top-level windows for the Win32 backend's tests: plain ones made on the calling thread,
// and a copy-data receiver with a window thread of its own that can be told to stop answering.

#ifndef NOMINMAX
#define NOMINMAX  // GoogleTest may have asked for it already
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Desktop.h"

std::wstring Widen(const std::string& utf8);

// A top-level window of the given class and title, hidden or shown, owned by the calling thread;
// destroyed with the object.
class TestWindow {
public:
    TestWindow(const std::wstring& className, const std::wstring& title, bool visible);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    platform::WindowHandle Handle() const { return reinterpret_cast<platform::WindowHandle>(window); }

private:
    HWND window = nullptr;
};

struct CopyDataRecord {
    std::uintptr_t dwData = 0;
    std::string bytes;
    std::string script;  // the file's bytes, when the receiver runs scripts
};

// A hidden top-level window on a thread of its own that keeps every copy-data record it takes.
class CopyDataReceiver {
public:
    CopyDataReceiver(const std::wstring& className, const std::wstring& title);
    ~CopyDataReceiver();
    CopyDataReceiver(const CopyDataReceiver&) = delete;
    CopyDataReceiver& operator=(const CopyDataReceiver&) = delete;

    platform::WindowHandle Handle() const { return reinterpret_cast<platform::WindowHandle>(window); }

    // From now on the window procedure keeps each record waiting inside its handler until
    // Release is called: the window is hung for its senders.
    void Hang();
    void Release();

    // What the window procedure returns for each record from now on: TRUE at first, FALSE as a
    // Lumetra with scripting off answers.
    void Answer(LRESULT result);
    // From now on the window procedure runs each announced file as Lumetra does: it keeps the
    // file's bytes in the record and removes the file.
    void RunScripts();

    std::vector<CopyDataRecord> Records();

    // Called by the window procedure that all test windows share.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

private:
    void Run(const std::wstring& className, const std::wstring& title) noexcept;

    std::mutex mutex;
    std::condition_variable changed;
    bool hung = false;
    LRESULT answer = TRUE;
    bool runsScripts = false;
    std::vector<CopyDataRecord> records;
    HWND window = nullptr;
    std::thread thread;
};
