#pragma once
// Lumetra's scenes, hotkeys and outputs as its answers to the object-list script listed them.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// By the answer's member: "scenes", "hotkeys", "outputs". A list no answer has given is absent.
using ObjectLists = std::map<std::string, std::vector<std::string>>;

inline constexpr const char* kSceneList = "scenes";
inline constexpr const char* kHotkeyList = "hotkeys";
inline constexpr const char* kOutputList = "outputs";

// Whether `list` is an array of strings.
bool IsListOfNames(const nlohmann::json& list);

struct ListsAnswer {
    bool given = false;    // the answer held at least one list
    bool changed = false;  // and one of them differs from what was kept
};

// Keeps each of the answer's three lists that is an array of names; what the answer lacks, or has
// in another shape, stays as it was.
ListsAnswer RememberLists(ObjectLists& lists, const nlohmann::json& answer);

// The named list, or null while no answer has given it.
const std::vector<std::string>* FindList(const ObjectLists& lists, const std::string& member);
