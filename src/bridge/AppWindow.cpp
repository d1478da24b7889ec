/*
 * Parses Lumetra's window title into a scene name and output names, and finds Lumetra's main
 * window by scanning the desktop's top-level windows. Both the full scan and AppWindowMemory's
 * look at the remembered window go through ParseAppTitle, and both echo the output names after a
 * fresh parse. AppWindowMemory::Look reads its remembered state under the mutex and releases it
 * while asking the desktop. It takes the lock again only to record what a full scan found.
 */
#include "bridge/AppWindow.h"

#include "log/StandardOutputEcho.h"
#include "text/SplitString.h"

namespace {

// Each enabled output's name on a line of standard output, once per title read (not when a look
// keeps what was read before), through the echo's own thread.
void EchoOutputNames(const AppWindowInfo& info) {
    for (const std::string& name : info.outputNames) StandardOutputEcho::Process().Echo(name);
}

// Only spaces are trimmed, not tabs; a name made only of spaces becomes empty.
std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

bool ParseAppTitle(const std::string& title, AppWindowInfo& info) {
    const std::size_t marker = title.find(kAppTitleMarker);
    if (marker == std::string::npos) return false;

    info.title = title;
    info.sceneName = title.substr(0, marker);
    // The bracket is searched from the marker on, so a " [" inside the scene name is never taken
    // for the output list.
    const std::size_t open = title.find(" [", marker);
    if (open == std::string::npos) return true;
    const std::size_t close = title.find(']', open + 2);
    if (close == std::string::npos) return true;

    // Names are appended after any already in info, and only the new ones are trimmed: "Intro -
    // Lumetra [Main | Side ]" gives scene "Intro" and outputs "Main" and "Side".
    const std::size_t first = info.outputNames.size();
    SplitString(title.substr(open + 2, close - open - 2), '|', info.outputNames);
    for (std::size_t i = first; i < info.outputNames.size(); ++i) {
        info.outputNames[i] = TrimSpaces(info.outputNames[i]);
    }
    return true;
}

bool IsAppWindow(const platform::WindowText& text) {
    return text.className == kAppWindowClass && text.title.find(kAppTitleMarker) != std::string::npos;
}

AppWindowInfo ScanAppWindow(platform::Desktop& desktop) {
    AppWindowInfo info;
    for (const platform::TopLevelWindow& window : desktop.ListTopLevelWindows()) {
        if (window.className != kAppWindowClass) continue;
        if (!ParseAppTitle(desktop.GetWindowTitle(window.handle), info)) continue;
        info.window = window.handle;
        EchoOutputNames(info);
        break;
    }
    return info;
}

AppWindowInfo AppWindowMemory::Look(Clock::time_point now, const std::function<bool(platform::WindowHandle)>& unchanged,
                                    bool fullScan) {
    platform::WindowHandle known;
    AppWindowInfo kept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // The remembered window is used only without fullScan, after at least one scan, and while
        // that scan is younger than fullScanEvery; otherwise known stays 0 and the look falls
        // through to a full scan.
        const bool fresh = !fullScan && scanned && now - lastFullScan < fullScanEvery;
        known = fresh ? window : 0;
        // The earlier read stands in only when it was of this same window.
        if (known != 0 && unchanged && lastRead.window == known) kept = lastRead;
    }
    if (known != 0) {
        if (kept.window != 0 && unchanged(known)) return kept;
        AppWindowInfo info;
        const platform::WindowText text = desktop.GetWindowClassAndTitle(known);
        // A window that has lost Lumetra's class or title marker is not trusted: the look goes on
        // to a full scan.
        if (text.className == kAppWindowClass && ParseAppTitle(text.title, info)) {
            info.window = known;
            EchoOutputNames(info);
            if (unchanged) Keep(info);
            return info;
        }
    }

    AppWindowInfo info = ScanAppWindow(desktop);
    const std::lock_guard<std::mutex> lock(mutex);
    // A scan that began before another thread's newer one does not overwrite what that one found.
    if (!scanned || now >= lastFullScan) {
        window = info.window;
        lastFullScan = now;
        scanned = true;
    }
    // lastRead follows this caller's own read even when the scan's window is not remembered,
    // because it records what that caller last saw.
    if (unchanged) lastRead = info;
    return info;
}

void AppWindowMemory::Keep(const AppWindowInfo& info) {
    const std::lock_guard<std::mutex> lock(mutex);
    lastRead = info;
}

platform::WindowHandle AppWindowMemory::Remembered() const {
    const std::lock_guard<std::mutex> lock(mutex);
    return window;
}
