/*
 * Checks Lumetra's list answers and merges them into the kept lists. RememberLists passes each of
 * the three members through IsListOfNames and overwrites a kept list only when its names differ,
 * so the reader learns whether any list came and whether anything changed.
 */
#include "bridge/ObjectLists.h"

#include <algorithm>

bool IsListOfNames(const nlohmann::json& list) {
    if (!list.is_array()) return false;
    return std::all_of(list.begin(), list.end(), [](const nlohmann::json& name) { return name.is_string(); });
}

ListsAnswer RememberLists(ObjectLists& lists, const nlohmann::json& answer) {
    ListsAnswer result;
    if (!answer.is_object()) return result;
    for (const char* member : {kSceneList, kHotkeyList, kOutputList}) {
        const auto found = answer.find(member);
        // A missing or ill-shaped member is skipped and its kept list stays: {"scenes":[1]} gives
        // neither given nor changed, while an empty array counts as a list.
        if (found == answer.end() || !IsListOfNames(*found)) continue;
        result.given = true;
        std::vector<std::string> names = found->get<std::vector<std::string>>();
        const auto kept = lists.find(member);
        if (kept != lists.end() && kept->second == names) continue;
        lists[member] = std::move(names);
        result.changed = true;
    }
    return result;
}

const std::vector<std::string>* FindList(const ObjectLists& lists, const std::string& member) {
    const auto found = lists.find(member);
    return found == lists.end() ? nullptr : &found->second;
}
