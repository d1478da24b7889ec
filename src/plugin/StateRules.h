#pragma once
// What a key or a dial shows of Lumetra's state: plain values in, plain values out.

#include <string>

#include "bridge/AppWindow.h"
#include "plugin/ActionKind.h"
#include "plugin/StripWords.h"

// A scene key is 1 while its scene is on air, an output key while its output is enabled; 0
// otherwise, and always for a hotkey or an empty name. `info.window` 0 means Lumetra is not running.
int KeyStateFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info);

// A dial's touch strip: the items of the "$A1" layout that the plugin fills.
struct StripFeedback {
    std::string title;  // the bound Lumetra name, shown as it is
    std::string value;  // the live state in words
    bool lit = false;   // what the key of the same binding would show: its object on air or enabled
    bool operator==(const StripFeedback& other) const {
        return title == other.title && value == other.value && lit == other.lit;
    }
    bool operator!=(const StripFeedback& other) const { return !(*this == other); }
};

// The bound name and, in `words`, what the key of the same binding would show; a hotkey or a dial
// bound to nothing has no state to show.
// `noneListed`: Lumetra's latest list of the kind is empty, which an unbound hotkey dial says.
StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info,
                       const StripWords& words, bool noneListed = false);
