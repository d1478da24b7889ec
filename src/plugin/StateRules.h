#pragma once
// What a key or a dial shows of Lumetra's state: plain values in, plain values out.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bridge/AppWindowInfo.h"
#include "plugin/ActionKind.h"
#include "plugin/DeckWords.h"

// A scene key is 1 while its scene is on air, an output key while its output is enabled; 0
// otherwise, and always for a hotkey or an empty name. `info.window` 0 means Lumetra is not running.
int KeyStateFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info);

// A scene cycle is 1 while a scene of its list is on air.
int CycleStateFor(const std::vector<std::string>& list, const AppWindowInfo& info);

// What a key or dial shows beside its object's state: a press waiting for its confirmation, or
// how long its output has been on air (for keys and dials that show it, while it is).
struct KeyLook {
    bool asking = false;
    std::optional<std::chrono::seconds> onAir;
    bool showOnly = false;  // a press of a key that only shows: said for a moment
};

// "m:ss" under an hour, "h:mm:ss" from then on.
std::string FormatAirTime(std::chrono::seconds onAir);

// A key's title: `nameTitle` (the bound name as FormatKeyTitle lays it out) with a last line that
// says Lumetra is closed, or the time on air; a key asking for a second press, or saying that it
// only shows, shows only those words, a word a line. `info.window` 0 means Lumetra is not running.
std::string KeyTitleFor(const std::string& nameTitle, const AppWindowInfo& info, const KeyLook& look,
                        const DeckWords& words);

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
// bound to nothing has no state to show. `look`: the request for a second press in place of the
// state, or the time on air after it.
// `noneListed`: Lumetra's latest list of the kind is empty, which an unbound hotkey dial says.
StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info,
                       const DeckWords& words, bool noneListed = false, const KeyLook& look = {});
