/*
 * Holds list logic over Lumetra's object names, with no state of its own: which answer member a
 * kind reads, and how an inspector, a dial turn or a scene cycle picks a name from a list.
 */
#include "plugin/ListRules.h"

#include <algorithm>

const char* ListMemberFor(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene:
        case ActionKind::PreviousScene:
        case ActionKind::SceneCycle: return kSceneList;
        case ActionKind::Hotkey: return kHotkeyList;
        case ActionKind::Output: return kOutputList;
        case ActionKind::Other: break;
    }
    return nullptr;
}

std::optional<std::vector<std::string>> ListInAnswer(ActionKind kind, const nlohmann::json& answer) {
    const char* member = ListMemberFor(kind);
    if (member == nullptr || !answer.is_object()) return std::nullopt;
    const auto list = answer.find(member);
    if (list == answer.end() || !IsListOfNames(*list)) return std::nullopt;
    return list->get<std::vector<std::string>>();
}

std::optional<std::string> AutoSelection(const std::vector<std::string>& list, const std::string& current) {
    if (list.empty() || std::find(list.begin(), list.end(), current) != list.end()) return std::nullopt;
    return list.front();
}

std::string TurnedBinding(const std::vector<std::string>& list, const std::string& current, int ticks) {
    if (list.empty() || ticks == 0) return current;
    const long long size = static_cast<long long>(list.size());
    const auto found = std::find(list.begin(), list.end(), current);
    long long from = found - list.begin();
    if (found == list.end()) from = ticks > 0 ? -1 : size;
    // The double modulo keeps negative sums in range: with size 3, an absent current and ticks -1,
    // from is 3 and to is (2%3+3)%3 = 2, the last; with ticks 4 from index 1, to is 5%3 = 2.
    const long long to = ((from + ticks) % size + size) % size;
    return list[static_cast<std::size_t>(to)];
}

std::string NextInCycle(const std::vector<std::string>& list, const std::string& onAir) {
    if (list.empty()) return "";
    const auto found = std::find(list.begin(), list.end(), onAir);
    // The last name and an unlisted one both wrap to the first, so a one-scene list always returns
    // that scene.
    if (found == list.end() || std::next(found) == list.end()) return list.front();
    return *std::next(found);
}
