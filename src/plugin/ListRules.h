#pragma once
// What Lumetra's object lists decide: the list an answer gives for a kind, the binding an open
// inspector picks for a key, and where a dial's turn takes its binding.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/ObjectLists.h"
#include "plugin/ActionKind.h"

// The answer's member for a kind's list: "scenes" (for every kind that switches scenes),
// "hotkeys", "outputs"; null for Other.
const char* ListMemberFor(ActionKind kind);

// The kind's names when the answer is an object whose member for the kind is an array of strings;
// nothing for an answer of another shape, which says nothing trustworthy.
std::optional<std::vector<std::string>> ListInAnswer(ActionKind kind, const nlohmann::json& answer);

// The name an open inspector binds its key to: the list's first when the key's name is not
// listed; nothing (the binding stays) when it is, or when the list is empty.
std::optional<std::string> AutoSelection(const std::vector<std::string>& list, const std::string& current);

// The name `ticks` places from `current` in Lumetra's `list`, wrapping at both ends. A name not in
// the list counts as just before the first for a turn to the right and just after the last for a
// turn to the left. An empty list or no ticks leave `current` as it is.
std::string TurnedBinding(const std::vector<std::string>& list, const std::string& current, int ticks);

// The scene a scene cycle switches to while `onAir` is on air: the one after it in `list`,
// wrapping, or the first when `onAir` is not in the list; "" for an empty list.
std::string NextInCycle(const std::vector<std::string>& list, const std::string& onAir);
