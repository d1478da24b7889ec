#include <gtest/gtest.h>

#include "plugin/StateRules.h"

namespace {

AppWindowInfo Running(const std::string& scene, std::vector<std::string> outputs) {
    AppWindowInfo info;
    info.window = 7;
    info.sceneName = scene;
    info.outputNames = std::move(outputs);
    return info;
}

TEST(StateRules, KeysAndStripsShowTheBoundObjectsLiveState) {
    const AppWindowInfo live = Running("Live", {"Stream"});
    const AppWindowInfo closed;
    struct Case {
        ActionKind kind;
        std::string name;
        const AppWindowInfo& info;
        int state;
        StripFeedback strip;
    };
    const Case cases[] = {
        {ActionKind::Scene, "Live", live, 1, {"Live", "On air"}},
        {ActionKind::Scene, "Intro", live, 0, {"Intro", "Off air"}},
        {ActionKind::Output, "Stream", live, 1, {"Stream", "On"}},
        {ActionKind::Output, "Record", live, 0, {"Record", "Off"}},
        {ActionKind::Hotkey, "Mute", live, 0, {"Mute", ""}},
        // A dial bound to nothing is never on, even when Lumetra's title names no scene.
        {ActionKind::Scene, "", live, 0, {"", ""}},
        {ActionKind::Scene, "", Running("", {}), 0, {"", ""}},
        {ActionKind::Scene, "Live", closed, 0, {"Live", "Lumetra closed"}},
        {ActionKind::Output, "Stream", closed, 0, {"Stream", "Lumetra closed"}},
        {ActionKind::Hotkey, "Mute", closed, 0, {"Mute", "Lumetra closed"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyStateFor(c.kind, c.name, c.info), c.state) << c.name;
        const StripFeedback strip = StripFor(c.kind, c.name, c.info, DeckWords{});
        EXPECT_EQ(strip.title, c.strip.title);
        EXPECT_EQ(strip.value, c.strip.value) << c.name;
        EXPECT_EQ(strip.lit, c.state == 1) << c.name;
    }
}

TEST(StateRules, StripsSpeakTheGivenWords) {
    DeckWords german;
    german.onAir = "Auf Sendung";
    german.offAir = "Nicht auf Sendung";
    german.on = "An";
    german.off = "Aus";
    german.lumetraClosed = "Lumetra geschlossen";
    const AppWindowInfo live = Running("Live", {"Stream"});
    EXPECT_EQ(StripFor(ActionKind::Scene, "Live", live, german).value, "Auf Sendung");
    EXPECT_EQ(StripFor(ActionKind::Scene, "Intro", live, german).value, "Nicht auf Sendung");
    EXPECT_EQ(StripFor(ActionKind::Output, "Stream", live, german).value, "An");
    EXPECT_EQ(StripFor(ActionKind::Output, "Record", live, german).value, "Aus");
    EXPECT_EQ(StripFor(ActionKind::Output, "Record", AppWindowInfo{}, german).value, "Lumetra geschlossen");
}

// A hotkey dial with nothing bound says when Lumetra lists no hotkeys; bound, closed, or another
// kind, it shows what it always does.
TEST(StateRules, AnUnboundHotkeyDialSaysWhenLumetraListsNone) {
    const AppWindowInfo live = Running("Live", {});
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", live, DeckWords{}, true).value, "No hotkeys");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", live, DeckWords{}, false).value, "");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "Talk", live, DeckWords{}, true).value, "");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", AppWindowInfo{}, DeckWords{}, true).value, "Lumetra closed");
    EXPECT_EQ(StripFor(ActionKind::Output, "", live, DeckWords{}, true).value, "");
}

}  // namespace
