#pragma once
// A scripted desktop for the suites: a list of windows with classes and titles, and a record of
// every copy-data hand-over, with an optional reaction that plays Lumetra. Each test makes its own.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/DesktopChangeLog.h"

class FakeDesktop final : public platform::Desktop {
public:
    struct Window {
        platform::WindowHandle handle;
        std::string className;
        std::string title;
    };

    struct CopyData {
        platform::WindowHandle window;
        std::uintptr_t dwData;
        std::string bytes;
        std::chrono::milliseconds bound;
    };

    ~FakeDesktop() override;

    // Replaces the whole desktop. Thread-safe against looks running on other threads.
    void SetWindows(std::vector<Window> windows);
    // Shorthand for a desktop with one Lumetra window 0x200 of this title (no windows for "").
    void ShowLumetra(const std::string& title);

    // What the next hand-overs do, run on the sending thread before SendCopyData returns.
    void SetOnCopyData(std::function<void(const CopyData&)> reaction);
    // What SendCopyData reports from now on (Taken at first); the reaction runs only for Taken.
    void SetCopyDataResult(platform::CopyDataResult result);
    // While hung, a hand-over waits for its whole bound and times out, as with a Lumetra whose
    // window stopped answering; clearing it ends the waits under way (they still time out).
    void Hang(bool hung);

    std::vector<CopyData> TakeCopyData();
    // How many full looks at the desktop (ListTopLevelWindows) have been taken.
    int EnumerationCount();
    // How many titles have been read, from any window.
    int TitleReadCount();

    // Plays the desktop changing `times` times in a row: each started watcher's callback is called
    // that often, on the calling thread, and TakeChanges says `everything`. A watcher's Stop waits
    // for a call in progress.
    void FireDesktopChanges(int times = 1);
    // Plays one report of just these changes: TakeChanges gives them (merged with those not yet
    // taken, as a watcher's record does), then each started watcher's callback is called once.
    void FireChanges(const platform::DesktopChanges& changes);
    // How many watchers are started and not stopped.
    int StartedWatchers();
    // The window the last WatchWindow named, of any watcher (0 when none).
    platform::WindowHandle WatchedWindow();
    // Whether watchers claim their watch is in place (Watches) for that window; false at first, as a
    // test that changes titles without firing changes needs.
    void TrustWatch(bool trusted);
    // Whether watchers claim their desktop-wide watch is in place (WatchesDesktop); false at first.
    void TrustDesktopWatch(bool trusted);

    std::vector<platform::TopLevelWindow> ListTopLevelWindows() override;
    std::string GetWindowTitle(platform::WindowHandle window) override;
    platform::WindowText GetWindowClassAndTitle(platform::WindowHandle window) override;
    platform::CopyDataResult SendCopyData(platform::WindowHandle window, std::uintptr_t dwData,
                                          const std::string& bytes, std::chrono::milliseconds bound) override;
    std::unique_ptr<platform::DesktopWatcher> NewWatcher() override;

    // A started watcher's callback; `calling` is held while it runs, so that Stop can wait for it.
    struct Hook {
        std::mutex calling;
        std::function<void()> onChange;  // empty once stopped
    };

private:
    friend class FakeWatcher;

    void CallWatchers(int times);

    std::mutex mutex;
    std::condition_variable unhung;
    std::vector<Window> windows;
    std::vector<CopyData> records;
    std::function<void(const CopyData&)> onCopyData;
    platform::CopyDataResult copyDataResult = platform::CopyDataResult::Taken;
    bool hung = false;
    int enumerations = 0;
    int titleReads = 0;
    platform::WindowHandle watchedWindow = 0;
    bool watchIsTrusted = false;
    bool desktopWatchIsTrusted = false;
    platform::DesktopChangeLog changeLog;  // shared by every watcher of this desktop
    std::vector<std::shared_ptr<Hook>> hooks;
};
