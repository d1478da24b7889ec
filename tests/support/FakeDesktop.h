#pragma once
// A scripted desktop for the suites: a list of windows with classes and titles, and a record of
// every copy-data hand-over, with an optional reaction that plays Lumetra.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace fake_desktop {

struct Window {
    platform::WindowHandle handle;
    std::string className;
    std::string title;
};

struct CopyData {
    platform::WindowHandle window;
    std::uintptr_t dwData;
    std::string bytes;
};

// Replaces the whole desktop. Thread-safe against scans running on other threads.
void SetWindows(std::vector<Window> windows);
void SetExecutablePath(const std::filesystem::path& path);

// What the next hand-overs do, run on the sending thread before SendCopyData returns.
void SetOnCopyData(std::function<void(const CopyData&)> reaction);

// What SendCopyData reports from now on (Taken at first); the reaction runs only for Taken.
void SetCopyDataResult(platform::CopyDataResult result);

std::vector<CopyData> TakeCopyData();
// How many full looks at the desktop (ListTopLevelWindows) have been taken.
int EnumerationCount();
// How many titles have been read, from any window: one per look at Lumetra's window.
int TitleReadCount();

// Plays the desktop changing `times` times in a row: each started watcher's callback is called
// that often, on the calling thread. A watcher's Stop waits for a call in progress.
void FireDesktopChanges(int times = 1);
// How many watchers are started and not stopped.
int StartedWatchers();
// The window the last WatchWindow named, of any watcher (0 when none).
platform::WindowHandle WatchedWindow();
// Whether watchers claim their watch is in place (Watches) for that window; false at first, as a
// test that changes titles without firing changes needs.
void TrustWatch(bool trusted);

// Shorthand for a desktop with one Lumetra window of this title (0 windows for "").
void ShowLumetra(const std::string& title);

}  // namespace fake_desktop
