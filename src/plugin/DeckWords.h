#pragma once
// The words a dial's strip shows for a state, in the Stream Deck application's language.

#include <filesystem>
#include <string>

struct StripWords {
    std::string onAir = "On air";
    std::string offAir = "Off air";
    std::string on = "On";
    std::string off = "Off";
    std::string lumetraClosed = "Lumetra closed";
    std::string noHotkeys = "No hotkeys";  // a hotkey dial while Lumetra lists none
};

// The words of `<folder>/<language>.json`, the bundle's language file: the scene and output
// actions' state names (the same words the application shows for the keys' states) and
// Localization.LumetraClosed and Localization.NoHotkeys. Whatever is missing or unreadable stays English. A language that
// is not a plain code of letters and "_" (such as "zh_CN") names no file.
StripWords LoadStripWords(const std::filesystem::path& folder, const std::string& language);
