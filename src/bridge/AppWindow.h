#pragma once
// Finding Lumetra's main window and reading its live state from the window title.

#include <string>
#include <vector>

#include "platform/Desktop.h"

struct AppWindowInfo {
    platform::WindowHandle window = 0;     // Lumetra's main window, or 0 when none matched
    std::string sceneName;                  // the title text before the marker
    std::vector<std::string> outputNames;  // the bracketed list after the marker, trimmed of spaces
};

inline constexpr const char* kAppWindowClass = "KorvaneWindow";
inline constexpr const char* kAppTitleMarker = " - Lumetra";

// Reads a title of the form "<scene> - Lumetra [<out>|<out>]" into `info`. Returns false, leaving
// `info` alone, when the title has no marker.
bool ParseAppTitle(const std::string& title, AppWindowInfo& info);

// The per-window step of a scan: nonzero to go on with the next window, zero when `window` is
// Lumetra's (then `info` has been filled).
int MatchAppWindow(platform::WindowHandle window, AppWindowInfo* info);

// One fresh look at the desktop: the first window with Lumetra's class and title marker.
AppWindowInfo ScanAppWindow();

bool IsAppRunning();
