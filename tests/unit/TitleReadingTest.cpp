#include <gtest/gtest.h>

#include <optional>

#include "bridge/AppWindow.h"
#include "bridge/TitleReading.h"

namespace {

using Names = std::vector<std::string>;

struct ListedCase {
    std::string title;
    std::optional<Names> scenes;   // what Lumetra listed; none: not known
    std::optional<Names> outputs;
    std::string scene;             // what the title is read as
    Names enabled;
};

// The plain reading first, as the bridge does it, then the reading against the lists.
TEST(ReadTitleWithListedNames, Table) {
    const Names scenes = {"Rec", "Talk", "Talk - Lumetra Show", "My [x]"};
    const Names outputs = {"Twitch [main]", "Stream", "Main ", "Main", "a|b", "B"};
    const ListedCase cases[] = {
        // Without lists the plain reading stands.
        {"Rec - Lumetra [Twitch [main]|Stream]", std::nullopt, std::nullopt, "Rec", {"Twitch [main"}},
        {"Talk - Lumetra Show - Lumetra", std::nullopt, std::nullopt, "Talk", {}},
        // A "]" in a name; the list runs to the title's last "]".
        {"Rec - Lumetra [Twitch [main]|Stream]", scenes, outputs, "Rec", {"Twitch [main]", "Stream"}},
        // The longest listed scene followed by the marker.
        {"Talk - Lumetra Show - Lumetra", scenes, outputs, "Talk - Lumetra Show", {}},
        {"Talk - Lumetra Show - Lumetra [Stream]", scenes, outputs, "Talk - Lumetra Show", {"Stream"}},
        {"Talk - Lumetra [Stream]", scenes, outputs, "Talk", {"Stream"}},
        // A space at a name's end is kept, and a name is a whole item only.
        {"Rec - Lumetra [Main ]", scenes, outputs, "Rec", {"Main "}},
        {"Rec - Lumetra [Main |Stream]", scenes, outputs, "Rec", {"Stream", "Main "}},
        {"Rec - Lumetra [Main|Main ]", scenes, outputs, "Rec", {"Main ", "Main"}},
        {"Rec - Lumetra [Mainstream]", scenes, outputs, "Rec", {}},
        {"Rec - Lumetra [a|b]", scenes, outputs, "Rec", {"a|b"}},
        {"Rec - Lumetra [Stream|a|b]", scenes, outputs, "Rec", {"Stream", "a|b"}},
        {"Rec - Lumetra [ B ]", scenes, outputs, "Rec", {"B"}},
        {"Rec - Lumetra []", scenes, outputs, "Rec", {}},
        {"Rec - Lumetra[Stream]", scenes, outputs, "Rec", {}},
        // Brackets before the marker belong to the scene.
        {"My [x] - Lumetra [Stream]", scenes, outputs, "My [x]", {"Stream"}},
        // A scene Lumetra did not list (a stale list): the plain reading's scene, outputs by the list.
        {"New - Lumetra [Twitch [main]]", scenes, outputs, "New", {"Twitch [main]"}},
        // Only one of the lists known.
        {"Talk - Lumetra Show - Lumetra [Stream]", scenes, std::nullopt, "Talk - Lumetra Show", {"Stream"}},
        {"Rec - Lumetra [Twitch [main]|Stream]", std::nullopt, outputs, "Rec", {"Twitch [main]", "Stream"}},
    };
    for (const ListedCase& c : cases) {
        AppWindowInfo info;
        ASSERT_TRUE(ParseAppTitle(c.title, info)) << c.title;
        ReadTitleWithListedNames(info.title, c.scenes ? &*c.scenes : nullptr, c.outputs ? &*c.outputs : nullptr,
                                 info);
        EXPECT_EQ(info.sceneName, c.scene) << c.title;
        EXPECT_EQ(info.outputNames, c.enabled) << c.title;
    }
}

}  // namespace
