/*
 * Reads the bundle's language file for the Stream Deck application's language and lays its words
 * over the English defaults of DeckWords. The language code is checked before it becomes part of a
 * path, and any failure to open, parse or find a word leaves that word's default in place.
 */
#include "plugin/DeckWords.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "plugin/ActionKind.h"

namespace {

bool IsLanguageCode(const std::string& language) {
    // Letters and underscore only, and at most 16 of them, so neither a path separator nor a dot
    // can reach the file name.
    return !language.empty() && language.size() <= 16 && std::all_of(language.begin(), language.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
           });
}

// Replaces `word` by the string at `pointer` in `file`, when there is one.
void Take(const nlohmann::json& file, const char* pointer, std::string& word) {
    try {
        const nlohmann::json& value = file.at(nlohmann::json::json_pointer(pointer));
        // An empty or non-string value would blank the word, so only a non-empty string replaces
        // it.
        if (value.is_string() && !value.get<std::string>().empty()) word = value.get<std::string>();
    } catch (const nlohmann::json::exception&) {
        // Not there, or not where a file of the bundle's shape has it: the English word stays.
    }
}

}  // namespace

DeckWords LoadDeckWords(const std::filesystem::path& folder, const std::string& language) {
    DeckWords words;
    if (!IsLanguageCode(language)) return words;
    std::ifstream stream(folder / (language + ".json"), std::ios::binary);
    if (!stream) return words;
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Parsed without exceptions: malformed JSON gives a discarded value, which fails the object
    // check below.
    const nlohmann::json file = nlohmann::json::parse(text, nullptr, false);
    if (!file.is_object()) return words;
    const std::string scene = std::string("/") + kSceneAction + "/States/";
    const std::string output = std::string("/") + kOutputAction + "/States/";
    Take(file, (scene + "0/Name").c_str(), words.offAir);
    Take(file, (scene + "1/Name").c_str(), words.onAir);
    Take(file, (output + "0/Name").c_str(), words.off);
    Take(file, (output + "1/Name").c_str(), words.on);
    Take(file, "/Localization/LumetraClosed", words.lumetraClosed);
    Take(file, "/Localization/NoHotkeys", words.noHotkeys);
    Take(file, "/Localization/Closed", words.closed);
    Take(file, "/Localization/PressAgain", words.pressAgain);
    Take(file, "/Localization/ShowOnly", words.showOnly);
    Take(file, "/Localization/NoPreviousScene", words.noPreviousScene);
    return words;
}
