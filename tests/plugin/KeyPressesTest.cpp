// Presses of keys: the scripts they hand Lumetra, what the key shows at once, and what it shows
// once Lumetra has (or has not) taken the script.

#include <algorithm>
#include <map>

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, SceneKeyPressSwitchesTheSceneAndLightsTheKey) {
    plugin->DidReceiveSettings(kScene, "k1", Settings("Intro"), "dev");
    plugin->KeyDown(kScene, "k1", {{"state", 0}}, "dev");
    plugin->KeyUp(kScene, "k1", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{"lumetra.switch_scene(\"Intro\")"});
    // Lumetra still shows another scene, so the only state 1 messages are the press's own.
    int ones = 0;
    for (const json& m : SentFor("k1", "setState")) ones += m["payload"]["state"] == 1;
    EXPECT_EQ(ones, 2);
}

TEST_F(PluginTest, HotkeyPressAndReleaseSendTwoScriptsWithEscapedNames) {
    // Lumetra has the hotkey: a press of a name its lists lack would alert.
    lumetra.SetObjects({{"scenes", {"Intro"}}, {"hotkeys", {"PRESSURE \"x\" \\"}}, {"outputs", json::array()}});
    plugin->RequestObjectList(kHotkey, "other", false);
    Run();
    plugin->DidReceiveSettings(kHotkey, "h", Settings("PRESSURE \"x\" \\"), "dev");
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    plugin->KeyUp(kHotkey, "h", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_hotkey("PRESSURE \"x\" \\", "true" == "true"))",
                                     R"(lumetra.set_hotkey("PRESSURE \"x\" \\", "false" == "true"))"}));
    EXPECT_EQ(EventsFor("h"), Events{"setTitle PRESSURE\n\"x\"\n\\"});
}

TEST_F(PluginTest, OutputKeyAsksForTheOppositeOfWhatItShows) {
    plugin->DidReceiveSettings(kOutput, "o", Settings("Stream"), "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyUp(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_THROW(plugin->KeyDown(kOutput, "o", json::object(), "dev"), json::out_of_range);
    EXPECT_THROW(plugin->KeyDown(kOutput, "o", nullptr, "dev"), json::type_error);
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_output("Stream", "true" == "true"))",
                                     R"(lumetra.set_output("Stream", "false" == "true"))"}));
}

TEST_F(PluginTest, AnUnboundKeyStillSendsItsScriptWithAnEmptyName) {
    plugin->KeyDown(kScene, "unbound", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), Events{"lumetra.switch_scene(\"\")"});
    // Lumetra lists no scene of that name.
    EXPECT_EQ(EventsFor("unbound"), (Events{"setState 1", "showAlert"}));
}

TEST_F(PluginTest, WithoutLumetraAPressOnlyShowsAnAlert) {
    ShowLumetra("");
    const std::pair<const char*, Events> cases[] = {
        {kScene, {"showAlert", "setState 0", "showAlert", "setState 0"}},
        {kOutput, {"showAlert", "setState 0", "showAlert", "setState 0"}},
        {kHotkey, {"showAlert", "showAlert"}},
        {kOther, {"showAlert", "showAlert"}},
    };
    for (const auto& [action, expected] : cases) {
        plugin->KeyDown(action, action, {{"state", 0}}, "dev");
        plugin->KeyUp(action, action, {{"state", 0}}, "dev");
        EXPECT_EQ(EventsFor(action), expected) << action;
    }
    EXPECT_TRUE(TakeScripts().empty());
}

TEST_F(PluginTest, KeysOfOtherPluginsAreLeftAloneWhileLumetraRuns) {
    plugin->KeyDown(kOther, "x", {{"state", 0}}, "dev");
    plugin->KeyUp(kOther, "x", {{"state", 0}}, "dev");
    plugin->SendToPlugin(kOther, "x", {{"lm_object_name", "A"}}, "dev");
    plugin->DidReceiveSettings(kOther, "x", Settings("A"), "dev");
    EXPECT_TRUE(EventsFor("x").empty());
    EXPECT_TRUE(TakeScripts().empty());
}

TEST_F(PluginTest, AnOutputKeyInAMultiActionAsksForTheStateTheUserChose) {
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    const std::pair<json, const char*> cases[] = {
        {{{"isInMultiAction", true}, {"state", 1}, {"userDesiredState", 1}}, "true"},
        {{{"isInMultiAction", true}, {"state", 0}, {"userDesiredState", 1}}, "true"},
        {{{"isInMultiAction", true}, {"state", 0}, {"userDesiredState", 0}}, "false"},
        {{{"isInMultiAction", true}, {"userDesiredState", 0}}, "false"},
        {{{"isInMultiAction", false}, {"state", 1}}, "false"},  // a plain press still toggles
    };
    for (const auto& [payload, wanted] : cases) {
        SCOPED_TRACE(payload.dump());
        plugin->KeyDown(kOutput, "o", payload, "dev");
        EXPECT_EQ(TakeScripts(), Events{std::string("lumetra.set_output(\"Stream\", \"") + wanted + "\" == \"true\")"});
    }
}

TEST_F(PluginTest, APressThatLumetraDoesNotTakeAlertsAndLeavesNoScript) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    plugin->WillAppear(kHotkey, "h", Settings("Mute"), "dev");
    for (const auto result : {platform::CopyDataResult::TimedOut, platform::CopyDataResult::Refused,
                              platform::CopyDataResult::WindowGone}) {
        SCOPED_TRACE(platform::DescribeCopyDataResult(result));
        desktop.SetCopyDataResult(result);
        const auto scenesBefore = SentFor("s").size();
        const auto hotkeyAlertsBefore = SentFor("h", "showAlert").size();
        plugin->KeyDown(kScene, "s", {{"state", 0}}, "dev");
        plugin->KeyDown(kHotkey, "h", json::object(), "dev");
        plugin->KeyUp(kHotkey, "h", json::object(), "dev");
        Events scene = EventsFor("s");
        scene.erase(scene.begin(), scene.begin() + static_cast<long>(scenesBefore));
        // The key lights at once; the alert follows when the hand-over has failed.
        EXPECT_EQ(scene, (Events{"setState 1", "showAlert"}));
        EXPECT_EQ(SentFor("h", "showAlert").size() - hotkeyAlertsBefore, 2u);  // press and release
        EXPECT_TRUE(folders.TempFiles().empty());
    }
    EXPECT_TRUE(TakeScripts().empty());
}

TEST_F(PluginTest, APressOnAnObjectMissingFromLumetrasLatestListAlertsButStillSendsTheScript) {
    // Lumetra's lists were asked for as its window was found: a key bound before any appeared is
    // judged on them already (Lumetra started after the keys, at login).
    plugin->DidReceiveSettings(kScene, "early", Settings("Gone"), "dev");
    plugin->KeyDown(kScene, "early", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("early", "showAlert").size(), 1u);

    plugin->WillAppear(kScene, "gone", Settings("Gone"), "dev");
    plugin->WillAppear(kScene, "there", Settings("Intro"), "dev");
    plugin->WillAppear(kOutput, "out", Settings("Backup"), "dev");
    TakeScripts();
    plugin->KeyDown(kScene, "gone", {{"state", 0}}, "dev");
    plugin->KeyDown(kScene, "there", {{"state", 0}}, "dev");
    plugin->KeyDown(kOutput, "out", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts().size(), 3u);
    EXPECT_EQ(SentFor("gone", "showAlert").size(), 1u);
    EXPECT_TRUE(SentFor("there", "showAlert").empty());
    EXPECT_EQ(SentFor("out", "showAlert").size(), 1u);

    // Lumetra gains the object: the fresh list the press asks for clears the alert.
    lumetra.SetObjects({{"scenes", {"Intro", "Gone"}}});
    plugin->KeyDown(kScene, "gone", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("gone", "showAlert").size(), 1u);
    plugin->KeyDown(kScene, "gone", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("gone", "showAlert").size(), 1u);
}

// A key shows a tick once Lumetra took its hotkey's press or its output's script for an object it
// has; a refused or unknown one alerts instead, and a release or a dial never ticks.
TEST_F(PluginTest, ATakenPressTicksTheKey) {
    plugin->WillAppear(kHotkey, "h", Settings("Mute"), "dev");
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    plugin->WillAppear(kHotkey, "unknown", Settings("Nope"), "dev");
    plugin->WillAppear(kHotkey, "dial", DialAppearance("Mute"), "dev");
    Run();
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    plugin->KeyUp(kHotkey, "h", json::object(), "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyDown(kScene, "s", {{"state", 0}}, "dev");
    plugin->KeyDown(kHotkey, "unknown", json::object(), "dev");
    plugin->DialDown(kHotkey, "dial", json::object(), "dev");
    Run();
    EXPECT_EQ(SentFor("h", "showOk").size(), 1u);
    EXPECT_EQ(SentFor("o", "showOk").size(), 1u);
    EXPECT_TRUE(SentFor("s", "showOk").empty());
    EXPECT_TRUE(SentFor("dial", "showOk").empty());
    EXPECT_TRUE(SentFor("unknown", "showOk").empty());
    EXPECT_EQ(SentFor("unknown", "showAlert").size(), 1u);

    desktop.SetCopyDataResult(platform::CopyDataResult::Refused);
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    EXPECT_EQ(SentFor("h", "showOk").size(), 1u);
    EXPECT_EQ(SentFor("h", "showAlert").size(), 1u);
}

// A pressed scene key shows state 1 before Lumetra has acted. When Lumetra never does, the key is
// dark again within the press check, whatever looks at Lumetra's changing title came before,
// during or after the press: a look's state and a press's own reach the key in the order they
// were decided, so neither can leave the other's behind.
TEST_F(PluginTest, APressLumetraIgnoresLeavesTheKeyDarkWithinASecondWhateverTheLooksAround) {
    desktop.TrustWatch(true);  // the sweep rests: only the press check sets the key right
    desktop.FireDesktopChanges();
    Run();
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    Run();
    ASSERT_EQ(LastState("s"), 0);
    for (int press = 0; press < 30; ++press) {
        SCOPED_TRACE(press);
        // A look already under way as the press comes, one as it is handled, or none.
        desktop.ShowLumetra("Elsewhere " + std::to_string(press) + " - Lumetra");
        if (press % 3 != 2) desktop.FireDesktopChanges();
        plugin->KeyDown(kScene, "s", {{"state", 0}}, "dev");
        if (press % 3 == 1) desktop.FireDesktopChanges();
        plugin->KeyUp(kScene, "s", {{"state", 0}}, "dev");
        Advance(1s);
        EXPECT_EQ(LastState("s"), 0);
    }
    EXPECT_EQ(TakeScripts().size(), 30u);
}

// Hotkeys held through a key or a dial are let go when that key or dial goes, and when the plugin
// stops (the link has ended); one already released is not released again.
TEST_F(PluginTest, HeldHotkeysAreReleasedWhenTheirKeyGoesAndAtTheEnd) {
    plugin->WillAppear(kHotkey, "key", Settings("Mute"), "dev");
    plugin->WillAppear(kHotkey, "dial", DialAppearance("Talk"), "dev");
    plugin->WillAppear(kHotkey, "tapped", DialAppearance("Tap"), "dev");
    plugin->KeyDown(kHotkey, "key", json::object(), "dev");
    plugin->DialDown(kHotkey, "dial", json::object(), "dev");
    plugin->TouchTap(kHotkey, "tapped", json::object(), "dev");
    ASSERT_EQ(TakeScripts().size(), 4u);

    plugin->WillDisappear(kHotkey, "key", json::object(), "dev");
    plugin->WillDisappear(kHotkey, "tapped", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_hotkey("Mute", "false" == "true"))"});

    plugin->Stop();
    EXPECT_EQ(lumetra.TakeScripts(), Events{R"(lumetra.set_hotkey("Talk", "false" == "true"))"});
}

}  // namespace
}  // namespace plugin_test
