/*
 * Checks the pure rules that turn Lumetra's window state into what the deck shows. KeyStateFor and
 * CycleStateFor give 0 or 1, StripFor gives a dial strip's title, value and lit flag, and
 * KeyTitleFor with FormatAirTime builds key titles. All shown text comes from a DeckWords, which
 * defaults to the English words the tests expect. A default-constructed AppWindowInfo is used as
 * the closed case.
 */
#include <gtest/gtest.h>

#include "plugin/StateRules.h"

namespace {

// A nonzero window makes the rules treat Lumetra as running. The scene and outputs mimic what its
// title would report.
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
    // A scene is on only when its name equals the current scene, and an output only when it is in
    // outputNames. A hotkey is never lit and shows an empty value. When Lumetra is closed, every
    // kind shows "Lumetra closed" and is off.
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
        // Passing DeckWords{} yields the English words listed in the cases above.
        const StripFeedback strip = StripFor(c.kind, c.name, c.info, DeckWords{});
        EXPECT_EQ(strip.title, c.strip.title);
        EXPECT_EQ(strip.value, c.strip.value) << c.name;
        // The strip is lit exactly when the key state is 1.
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
    // The trailing flag means Lumetra lists no hotkeys. Only an unbound hotkey dial on a running
    // Lumetra shows "No hotkeys"; a closed Lumetra still shows its closed text.
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", live, DeckWords{}, true).value, "No hotkeys");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", live, DeckWords{}, false).value, "");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "Talk", live, DeckWords{}, true).value, "");
    EXPECT_EQ(StripFor(ActionKind::Hotkey, "", AppWindowInfo{}, DeckWords{}, true).value, "Lumetra closed");
    EXPECT_EQ(StripFor(ActionKind::Output, "", live, DeckWords{}, true).value, "");
}

// What a key's title adds to its name: that Lumetra is closed, the request for a second press in
// its place, or the time on air.
TEST(StateRules, KeyTitlesAndStripsSayClosedAskAgainAndCountTimeOnAir) {
    using std::chrono::seconds;
    const AppWindowInfo live = Running("Live", {"Stream"});
    const AppWindowInfo closed;
    // KeyLook is given positionally: whether a second press is asked for, the time on air if any,
    // and a show-only flag. The expected titles below bear this out.
    const KeyLook plain, asking{true, std::nullopt}, onAir{false, seconds(75)}, showOnly{false, seconds(75), true};
    DeckWords german;
    german.closed = "geschlossen";
    german.pressAgain = "Nochmal drücken";
    struct Case {
        const char* what;
        std::string nameTitle;
        const AppWindowInfo& info;
        KeyLook look;
        const DeckWords& words;
        std::string title;
    };
    const DeckWords english;
    // When closed, the closed word goes on a new line under the name, or stands alone for an empty
    // name, and it overrides asking and time on air. Asking and show-only replace the name with
    // their words, one word per line. Time on air goes under the name.
    const Case cases[] = {
        {"running", "Go\nlive", live, plain, english, "Go\nlive"},
        {"closed", "Go\nlive", closed, plain, english, "Go\nlive\nclosed"},
        {"closed, unbound", "", closed, plain, english, "closed"},
        {"closed wins over the rest", "Stream", closed, onAir, german, "Stream\ngeschlossen"},
        {"asking: a word a line", "Stream", live, asking, english, "Press\nagain"},
        {"asking, in the user's language", "Stream", live, asking, german, "Nochmal\ndrücken"},
        {"on air", "Stream", live, onAir, english, "Stream\n1:15"},
        {"show only: a word a line", "Stream", live, showOnly, english, "Show\nonly"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyTitleFor(c.nameTitle, c.info, c.look, c.words), c.title) << c.what;

    // Below an hour the time reads minutes and two-digit seconds, so 75 s gives 1:15. From 3600 s
    // it gains an hours field, so 3661 gives 1:01:01. Negative times show 0:00.
    const std::pair<long long, const char*> times[] = {
        {0, "0:00"}, {9, "0:09"}, {59, "0:59"}, {60, "1:00"}, {3599, "59:59"}, {3600, "1:00:00"},
        {3661, "1:01:01"}, {36000 + 59, "10:00:59"}, {-5, "0:00"},
    };
    for (const auto& [elapsed, text] : times) EXPECT_EQ(FormatAirTime(seconds(elapsed)), text) << elapsed;

    // A dial's strip: the same request in place of the state, the time after it.
    EXPECT_EQ(StripFor(ActionKind::Output, "Stream", live, english, false, asking).value, "Press again");
    EXPECT_EQ(StripFor(ActionKind::Output, "Stream", live, english, false, onAir).value, "On 1:15");
    EXPECT_EQ(StripFor(ActionKind::Output, "Stream", closed, english, false, onAir).value, "Lumetra closed");
    EXPECT_EQ(StripFor(ActionKind::Output, "Stream", live, english, false, showOnly).value, "Show only");
}

// A scene cycle is lit while any scene of its list is on air; its dial's strip speaks of the scene
// it was turned to, as a scene dial does.
TEST(StateRules, ASceneCycleIsLitWhileAnySceneOfItsListIsOnAir) {
    // The cycle is lit when the current scene is any scene in its list. It is off for an empty
    // list or a closed Lumetra. A previous-scene key stays 0 even when the named scene is on air.
    const std::vector<std::string> list = {"Intro", "Live"};
    EXPECT_EQ(CycleStateFor(list, Running("Live", {})), 1);
    EXPECT_EQ(CycleStateFor(list, Running("Intro", {})), 1);
    EXPECT_EQ(CycleStateFor(list, Running("Outro", {})), 0);
    EXPECT_EQ(CycleStateFor(list, AppWindowInfo{}), 0);
    EXPECT_EQ(CycleStateFor({}, Running("Live", {})), 0);
    EXPECT_EQ(StripFor(ActionKind::SceneCycle, "Live", Running("Live", {}), DeckWords{}).value, "On air");
    EXPECT_EQ(StripFor(ActionKind::SceneCycle, "Intro", Running("Live", {}), DeckWords{}).value, "Off air");
    EXPECT_EQ(KeyStateFor(ActionKind::PreviousScene, "Live", Running("Live", {})), 0);
}

}  // namespace
