/*
 * Holds the latest scene, hotkey and output lists, one slot per kind, behind one mutex so that any
 * thread reads a whole list. Remember fills the slots from an answer, and each query reads one
 * kind's slot.
 */
#include "plugin/LatestObjectLists.h"

#include <algorithm>

#include "plugin/ListRules.h"

bool LatestObjectLists::Remember(const nlohmann::json& answer) {
    bool changed = false;
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output}) {
        std::optional<std::vector<std::string>> names = ListInAnswer(kind, answer);
        if (!names) continue;
        // The lock is taken per kind, so another thread may see one list updated before the next.
        std::lock_guard<std::mutex> lock(mutex);
        if (lists[static_cast<std::size_t>(kind)] != names) {
            ++changes;
            changed = true;
        }
        // Stored and stamped even when equal, so an unchanged answer still counts as fresh for
        // IsOlderThan.
        lists[static_cast<std::size_t>(kind)] = std::move(names);
        rememberedAt[static_cast<std::size_t>(kind)] = Clock::now();
    }
    return changed;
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
    // A kind never remembered counts as stale whatever its zero timestamp says.
    return !lists[index] || Clock::now() - rememberedAt[index] > age;
}

std::uint64_t LatestObjectLists::Changes() {
    std::lock_guard<std::mutex> lock(mutex);
    return changes;
}
