#pragma once
// Finding Lumetra's main window and reading its live state from the window title.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/AppWindowInfo.h"
#include "platform/Desktop.h"

inline constexpr const char* kAppWindowClass = "KorvaneWindow";
inline constexpr const char* kAppTitleMarker = " - Lumetra";

// Reads a title of the form "<scene> - Lumetra [<out>|<out>]" into `info`. Returns false, leaving
// `info` alone, when the title has no marker.
bool ParseAppTitle(const std::string& title, AppWindowInfo& info);

// Whether a window of this class and title is a Lumetra window.
bool IsAppWindow(const platform::WindowText& text);

// One fresh look at the desktop: the first window with Lumetra's class and title marker, in the
// desktop's order. Only the titles of windows with Lumetra's class are read.
AppWindowInfo ScanAppWindow(platform::Desktop& desktop);

// Lumetra's window as last found, so that a look costs one window's class and title instead of
// the whole desktop. Thread-safe; the desktop is read without the lock held.
class AppWindowMemory {
public:
    using Clock = std::chrono::steady_clock;

    // A second Lumetra window that comes before the remembered one in the desktop's order is
    // found at the next full scan: at most `fullScanEvery` after it appeared.
    AppWindowMemory(platform::Desktop& desktop, std::chrono::milliseconds fullScanEvery)
        : desktop(desktop), fullScanEvery(fullScanEvery) {}

    // The remembered window's state while it still has Lumetra's class and title marker and the
    // last full scan is younger than `fullScanEvery`; otherwise a full scan (ScanAppWindow), whose
    // window is remembered from then on. The same result as ScanAppWindow's whenever no second
    // Lumetra window has appeared before the remembered one since the last full scan.
    //
    // `unchanged`, when given, says whether the remembered window is known not to have changed
    // since this caller's previous look (a watcher would have said so). Then what this caller read
    // last stands for a new read, as it was parsed then: the look asks the desktop nothing, and
    // the title is neither parsed nor its output names echoed again. Only one thread may pass it:
    // the state kept is that thread's reads (full scans included), in order.
    //
    // `fullScan` makes it a full scan whatever is remembered (a watcher named a new Lumetra
    // window, which may come before the remembered one).
    AppWindowInfo Look(Clock::time_point now = Clock::now(),
                       const std::function<bool(platform::WindowHandle)>& unchanged = nullptr, bool fullScan = false);

    platform::WindowHandle Remembered() const;

private:
    void Keep(const AppWindowInfo& info);

    platform::Desktop& desktop;
    const std::chrono::milliseconds fullScanEvery;
    mutable std::mutex mutex;
    platform::WindowHandle window = 0;  // guarded by mutex
    bool scanned = false;               // guarded by mutex
    Clock::time_point lastFullScan;     // guarded by mutex: when the newest full scan began
    // guarded by mutex: what the `unchanged` caller last read (its window is never 0 once read)
    AppWindowInfo lastRead;
};
