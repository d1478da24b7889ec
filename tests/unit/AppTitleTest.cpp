/*
 * Checks ParseAppTitle against a table of window titles, and ScanAppWindow against a FakeDesktop's
 * window list. Each table row gives a title, whether it is recognized, and the expected scene and
 * output names. Every expectation is tagged with its title so a failing row can be found.
 */
#include <gtest/gtest.h>

#include "bridge/AppWindow.h"
#include "support/FakeDesktop.h"

namespace {

using Names = std::vector<std::string>;

struct TitleCase {
    std::string title;
    bool found;
    std::string scene;
    Names outputs;
};

TEST(ParseAppTitle, Table) {
    // The rows fix these rules: the scene is the text before the first " - Lumetra", and the
    // marker's case matters. Outputs come only from a bracket group after the marker and a space,
    // and only its first group. Spaces but not tabs are trimmed from each name. An empty first
    // name is kept, an empty last one is not.
    const TitleCase cases[] = {
        {"Intro - Lumetra", true, "Intro", {}},
        {"Intro - Lumetra []", true, "Intro", {}},
        {"Intro - Lumetra [A|]", true, "Intro", {"A"}},
        {"Intro - Lumetra [|A]", true, "Intro", {"", "A"}},
        {"Intro - Lumetra [ |A]", true, "Intro", {"", "A"}},
        {"Intro - Lumetra [B]", true, "Intro", {"B"}},
        {"Intro - Lumetra [ B ]", true, "Intro", {"B"}},
        {"Intro - Lumetra [Main Out| Recording ]", true, "Intro", {"Main Out", "Recording"}},
        {"Intro - Lumetra [A|B] [C]", true, "Intro", {"A", "B"}},
        {"Intro - Lumetra[A]", true, "Intro", {}},
        {"Intro - Lumetra [A", true, "Intro", {}},
        {"Intro - Lumetra [\tA\t]", true, "Intro", {"\tA\t"}},
        {"My [x] - Lumetra [A]", true, "My [x]", {"A"}},
        {"A - Lumetra - Lumetra", true, "A", {}},
        {" - Lumetra [A]", true, "", {"A"}},
        {"Überblick - Lumetra [Stream|Aufnahme]", true, "Überblick", {"Stream", "Aufnahme"}},
        {"Intro - lumetra", false, "", {}},
        {"Settings", false, "", {}},
        {"", false, "", {}},
    };
    for (const TitleCase& c : cases) {
        AppWindowInfo info;
        EXPECT_EQ(ParseAppTitle(c.title, info), c.found) << c.title;
        EXPECT_EQ(info.sceneName, c.scene) << c.title;
        EXPECT_EQ(info.outputNames, c.outputs) << c.title;
    }
}

// Window 1 differs only in case and window 2 in suffix, so the class must match exactly; 3 lacks
// the marker, so 4 wins over the later 5.
TEST(ScanAppWindow, FindsTheFirstWindowWithClassAndMarker) {
    FakeDesktop desktop;
    desktop.SetWindows({
        {1, "korvanewindow", "A - Lumetra"},
        {2, "KorvaneWindow2", "B - Lumetra"},
        {3, "KorvaneWindow", "Settings"},
        {4, "KorvaneWindow", "Live - Lumetra [Out]"},
        {5, "KorvaneWindow", "Other - Lumetra"},
    });
    // The count of 2 is windows 3 and 4: 1 and 2 are rejected by class before their titles are
    // read, and 5 is never reached.
    const AppWindowInfo info = ScanAppWindow(desktop);
    EXPECT_EQ(info.window, 4u);
    EXPECT_EQ(info.sceneName, "Live");
    EXPECT_EQ(info.outputNames, Names{"Out"});
    // Only the titles of Lumetra's class are read, up to the one found.
    EXPECT_EQ(desktop.TitleReadCount(), 2);
}

TEST(ScanAppWindow, NoLumetraMeansAnEmptyRecord) {
    FakeDesktop desktop;
    // Window 1 has the marker but the wrong class; window 2 has the class but its title lacks " -
    // Lumetra".
    desktop.SetWindows({{1, "Editor", "x - Lumetra"}, {2, "KorvaneWindow", "Lumetra"}});
    const AppWindowInfo info = ScanAppWindow(desktop);
    EXPECT_EQ(info.window, 0u);
    EXPECT_EQ(info.sceneName, "");
    EXPECT_TRUE(info.outputNames.empty());
}

}  // namespace
