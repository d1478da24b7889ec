#pragma once
// Lumetra's scenes, hotkeys and outputs as its latest answer listed them. Every appearance and
// every open inspector asks Lumetra for them, so a press can tell a key bound to an object that
// Lumetra no longer has, which Lumetra itself would pass over without a word.

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "plugin/ActionKind.h"

class LatestObjectLists {
public:
    // Keeps each of the answer's lists that is an array of names; other members are left as they
    // were. True when a list changed.
    bool Remember(const nlohmann::json& answer);

    // True only when a list is known for the kind and `name` is not in it.
    bool IsMissing(ActionKind kind, const std::string& name);

    // The kind's latest list, if one has come.
    std::optional<std::vector<std::string>> ListOf(ActionKind kind);

    // Whether the kind's list is unknown or came longer than `age` ago.
    bool IsOlderThan(ActionKind kind, std::chrono::milliseconds age);

    // How many answers so far changed a list: what is shown from the lists needs no new look
    // while it stays the same.
    std::uint64_t Changes();

private:
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::array<std::optional<std::vector<std::string>>, 3> lists;
    std::array<Clock::time_point, 3> rememberedAt{};
    std::uint64_t changes = 0;
};
