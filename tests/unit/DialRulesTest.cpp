/*
 * Tests the pure rules behind the dial and touch-strip actions. TurnedBinding moves a bound scene
 * name through Lumetra's scene list by dial ticks, wrapping at both ends. StripFor picks the title
 * and value text a strip shows from the bound name and Lumetra's window state.
 * OutputWantedFromStrip decides, from what the strip last showed, which output state a press asks
 * for.
 */
#include <gtest/gtest.h>

#include "plugin/DialRules.h"

namespace {

const std::vector<std::string> kScenes = {"Intro", "Live", "Outro"};

TEST(TurnedBinding, MovesTicksPlacesWrappingAtBothEnds) {
    struct Case {
        std::string current;
        int ticks;
        std::string expected;
    };
    // Worked cases: Intro is index 0, and +4 in a list of 3 gives 4 mod 3 = 1, which is Live. Live
    // -7 gives 1 - 7 = -6, and -6 mod 3 = 0, which is Intro. An unlisted name turned +1 lands on
    // index 0, and turned -1 lands on the last entry. "" turned +2 lands on index 1, and turned -2
    // lands on 3 - 2 = 1, both Live.
    const Case cases[] = {
        {"Intro", 1, "Live"},   {"Live", -1, "Intro"}, {"Outro", 1, "Intro"},  {"Intro", -1, "Outro"},
        {"Intro", 2, "Outro"},  {"Intro", 4, "Live"},  {"Live", -7, "Intro"},  {"Live", 0, "Live"},
        {"Intro", 3, "Intro"},  // a whole turn round comes back
        // A binding Lumetra does not list starts just outside the list on the side turned from.
        {"Gone", 1, "Intro"},   {"Gone", -1, "Outro"}, {"", 2, "Live"},        {"", -2, "Live"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnedBinding(kScenes, c.current, c.ticks), c.expected) << c.current << " by " << c.ticks;
    }
}

TEST(TurnedBinding, AnEmptyListLeavesTheBindingAlone) {
    EXPECT_EQ(TurnedBinding({}, "Intro", 3), "Intro");
    EXPECT_EQ(TurnedBinding({}, "", -1), "");
}

TEST(TurnedBinding, HugeTurnsStayInTheList) {
    // 2147483647 mod 3 is 1, giving Live. For INT_MIN, 2147483648 mod 3 is 2, and -2 wraps to
    // index 1, also Live. The extreme tick counts must neither overflow nor leave the list.
    EXPECT_EQ(TurnedBinding(kScenes, "Intro", 2147483647), kScenes[2147483647 % 3]);
    EXPECT_EQ(TurnedBinding(kScenes, "Intro", -2147483647 - 1), "Live");
}

TEST(StripFor, ShowsTheBoundNameAndItsLiveState) {
    AppWindowInfo running;
    running.window = 7;
    running.sceneName = "Live";
    running.outputNames = {"Stream"};
    // A default-constructed info counts as Lumetra not running, and every kind then shows "Lumetra
    // closed".
    const AppWindowInfo closed;
    struct Case {
        ActionKind kind;
        std::string name;
        const AppWindowInfo& info;
        StripFeedback expected;
    };
    // A scene shows On air only when its name equals sceneName, so an empty binding shows Off air.
    // An output shows On only when its name is in outputNames. A hotkey shows no value while
    // Lumetra runs.
    const Case cases[] = {
        {ActionKind::Scene, "Live", running, {"Live", "On air"}},
        {ActionKind::Scene, "Intro", running, {"Intro", "Off air"}},
        {ActionKind::Output, "Stream", running, {"Stream", "On"}},
        {ActionKind::Output, "Record", running, {"Record", "Off"}},
        {ActionKind::Hotkey, "Mute", running, {"Mute", ""}},
        {ActionKind::Scene, "", running, {"", "Off air"}},
        {ActionKind::Scene, "Live", closed, {"Live", "Lumetra closed"}},
        {ActionKind::Hotkey, "Mute", closed, {"Mute", "Lumetra closed"}},
    };
    for (const Case& c : cases) {
        const StripFeedback strip = StripFor(c.kind, c.name, c.info);
        EXPECT_EQ(strip.title, c.expected.title);
        EXPECT_EQ(strip.value, c.expected.value) << c.name;
    }
}

TEST(OutputWantedFromStrip, AsksForTheOppositeOfWhatTheStripShows) {
    const StripFeedback on{"Stream", "On"}, off{"Stream", "Off"}, closed{"Stream", "Lumetra closed"};
    // Only a strip showing "On" asks to turn the output off. Any other value, "Lumetra closed"
    // included, asks for on.
    EXPECT_FALSE(OutputWantedFromStrip(&on));
    EXPECT_TRUE(OutputWantedFromStrip(&off));
    EXPECT_TRUE(OutputWantedFromStrip(&closed));
    EXPECT_TRUE(OutputWantedFromStrip(nullptr));  // nothing shown yet: the output was off as far as the user knows
}

}  // namespace
