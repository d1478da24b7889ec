#pragma once
// The words the keys and dials' strips show, in the Stream Deck application's language.

#include <filesystem>
#include <string>

struct DeckWords {
    std::string onAir = "On air";
    std::string offAir = "Off air";
    std::string on = "On";
    std::string off = "Off";
    std::string lumetraClosed = "Lumetra closed";  // a dial's strip while Lumetra is not running
    std::string noHotkeys = "No hotkeys";          // a hotkey dial while Lumetra lists none
    std::string closed = "closed";                 // a key title's last line while Lumetra is not running
    std::string pressAgain = "Press again";        // an output asking for a second press to go off
    std::string showOnly = "Show only";            // a press of an output key that only shows
    std::string noPreviousScene = "No previous scene";  // a previous-scene key with none seen yet
};

// The words of `<folder>/<language>.json`, the bundle's language file: the scene and output
// actions' state names (the same words the application shows for the keys' states) and
// Localization.LumetraClosed, NoHotkeys, Closed, PressAgain, ShowOnly and NoPreviousScene. Whatever is missing or unreadable
// stays English. A language that is not a plain code of letters and "_" (such as "zh_CN") names
// no file.
DeckWords LoadDeckWords(const std::filesystem::path& folder, const std::string& language);
