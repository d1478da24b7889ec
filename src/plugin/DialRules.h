#pragma once
// What a dial shows and where a turn takes its binding: plain values in, plain values out.

#include <string>
#include <vector>

#include "bridge/AppWindow.h"
#include "plugin/ActionKind.h"

// The touch strip's items for a dial, as the "$A1" layout names them.
struct StripFeedback {
    std::string title;  // the bound Lumetra name, shown as it is
    std::string value;  // the live state in words
    bool operator==(const StripFeedback& other) const { return title == other.title && value == other.value; }
    bool operator!=(const StripFeedback& other) const { return !(*this == other); }
};

inline constexpr const char* kStripLumetraClosed = "Lumetra closed";
inline constexpr const char* kStripOnAir = "On air";
inline constexpr const char* kStripOffAir = "Off air";
inline constexpr const char* kStripOn = "On";
inline constexpr const char* kStripOff = "Off";

// A scene dial says whether its scene is on air, an output dial whether its output is on; a
// hotkey has no state to show. `info.window` 0 means Lumetra is not running.
StripFeedback StripFor(ActionKind kind, const std::string& boundName, const AppWindowInfo& info);

// The name `ticks` places from `current` in Lumetra's `list`, wrapping at both ends. A name not in
// the list counts as just before the first for a turn to the right and just after the last for a
// turn to the left. An empty list or no ticks leave `current` as it is.
std::string TurnedBinding(const std::vector<std::string>& list, const std::string& current, int ticks);

// An output dial's press asks for the opposite of what its strip shows.
bool OutputWantedFromStrip(const StripFeedback* shown);
