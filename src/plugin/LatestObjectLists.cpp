#include "plugin/LatestObjectLists.h"

#include <algorithm>

const char* ListMemberFor(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return "scenes";
        case ActionKind::Hotkey: return "hotkeys";
        case ActionKind::Output: return "outputs";
        case ActionKind::Other: break;
    }
    return nullptr;
}

bool IsListOfNames(const nlohmann::json& list) {
    if (!list.is_array()) return false;
    return std::all_of(list.begin(), list.end(), [](const nlohmann::json& name) { return name.is_string(); });
}

void LatestObjectLists::Remember(const nlohmann::json& answer) {
    if (!answer.is_object()) return;
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output}) {
        const auto member = answer.find(ListMemberFor(kind));
        if (member == answer.end() || !IsListOfNames(*member)) continue;
        std::vector<std::string> names = member->get<std::vector<std::string>>();
        std::lock_guard<std::mutex> lock(mutex);
        lists[static_cast<std::size_t>(kind)] = std::move(names);
        rememberedAt[static_cast<std::size_t>(kind)] = Clock::now();
    }
}

bool LatestObjectLists::IsMissing(ActionKind kind, const std::string& name) {
    if (kind == ActionKind::Other) return false;
    std::lock_guard<std::mutex> lock(mutex);
    const auto& list = lists[static_cast<std::size_t>(kind)];
    return list && std::find(list->begin(), list->end(), name) == list->end();
}

std::optional<std::vector<std::string>> LatestObjectLists::ListOf(ActionKind kind) {
    if (kind == ActionKind::Other) return std::nullopt;
    std::lock_guard<std::mutex> lock(mutex);
    return lists[static_cast<std::size_t>(kind)];
}

bool LatestObjectLists::IsOlderThan(ActionKind kind, std::chrono::milliseconds age) {
    if (kind == ActionKind::Other) return true;
    std::lock_guard<std::mutex> lock(mutex);
    const auto index = static_cast<std::size_t>(kind);
    return !lists[index] || Clock::now() - rememberedAt[index] > age;
}
