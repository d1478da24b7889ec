#pragma once
// What one look found of Lumetra's main window: a plain value that carries nothing of the
// desktop it was read from.

#include <cstdint>
#include <string>
#include <vector>

struct AppWindowInfo {
    std::uintptr_t window = 0;              // Lumetra's main window's handle, or 0 when none matched
    std::string sceneName;                  // the title text before the marker
    std::vector<std::string> outputNames;  // the bracketed list after the marker, trimmed of spaces
    std::string title;                      // the whole title these were read from
};
