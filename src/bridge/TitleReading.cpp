#include "bridge/TitleReading.h"

#include <algorithm>
#include <optional>

namespace {

struct Item {
    std::size_t begin, end;
};

// Where `name` stands in `list` as a whole item, between the list's ends or "|": exactly, or
// with `padded`, with spaces around it. Items in `taken` are not looked at.
std::optional<Item> FindItem(const std::string& list, const std::string& name, bool padded,
                             const std::vector<Item>& taken) {
    if (name.empty()) return std::nullopt;
    for (std::size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) {
        std::size_t before = at;
        std::size_t after = at + name.size();
        if (padded) {
            while (before > 0 && list[before - 1] == ' ') --before;
            while (after < list.size() && list[after] == ' ') ++after;
        }
        if ((before != 0 && list[before - 1] != '|') || (after != list.size() && list[after] != '|')) continue;
        const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const Item& item) {
            return before < item.end && item.begin < after;
        });
        if (!overlaps) return Item{before, after};
    }
    return std::nullopt;
}

}  // namespace

void ReadTitleWithListedNames(const std::string& title, const std::vector<std::string>* scenes,
                              const std::vector<std::string>* outputs, AppWindowInfo& info) {
    const std::string marker = kAppTitleMarker;
    std::size_t sceneEnd = std::string::npos;
    if (scenes != nullptr) {
        const std::string* longest = nullptr;
        for (const std::string& scene : *scenes) {
            if (title.size() < scene.size() + marker.size()) continue;
            if (title.compare(0, scene.size(), scene) != 0) continue;
            if (title.compare(scene.size(), marker.size(), marker) != 0) continue;
            if (longest == nullptr || scene.size() > longest->size()) longest = &scene;
        }
        if (longest != nullptr) {
            info.sceneName = *longest;
            sceneEnd = longest->size();
        }
    }
    if (outputs == nullptr) return;
    // Without a listed scene, the plain reading's marker (the first) stands.
    if (sceneEnd == std::string::npos) {
        sceneEnd = title.find(marker);
        if (sceneEnd == std::string::npos) return;
    }
    info.outputNames.clear();
    const std::size_t open = sceneEnd + marker.size();
    if (title.compare(open, 2, " [") != 0) return;
    // The list runs to the title's last "]": a name may hold one.
    const std::size_t close = title.rfind(']');
    if (close == std::string::npos || close < open + 2) return;
    const std::string list = title.substr(open + 2, close - open - 2);
    // Names as they stand first, so that "Main " enabled does not light "Main" too; then names
    // with spaces around them, in items no name stands in exactly.
    std::vector<Item> exact;
    std::vector<bool> found(outputs->size(), false);
    for (std::size_t i = 0; i < outputs->size(); ++i) {
        if (const std::optional<Item> item = FindItem(list, (*outputs)[i], false, {})) {
            exact.push_back(*item);
            found[i] = true;
        }
    }
    for (std::size_t i = 0; i < outputs->size(); ++i) {
        if (!found[i]) found[i] = FindItem(list, (*outputs)[i], true, exact).has_value();
        if (found[i]) info.outputNames.push_back((*outputs)[i]);
    }
}
