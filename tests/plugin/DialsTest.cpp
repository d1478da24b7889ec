// Stream Deck + dials: strips that follow Lumetra's state, turns that move the binding through
// Lumetra's list, and pushes and taps that act as key presses.

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, ADialShowsItsStripOnlyWhenItChangesAndNeverGetsStatesOrTitles) {
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    plugin->WillAppear(kScene, "key", Settings("Intro"), "dev");
    // Several looks later the key has had its state once, as it appeared, the dial one strip.
    Advance(2s);
    EXPECT_EQ(SentFor("key", "setState").size(), 1u);
    // Two seconds hold several looks at Lumetra, yet the dial has one strip, so a look that finds
    // nothing new sends the dial nothing.
    EXPECT_EQ(Strips(SentFor("d")), Events{"Intro|Off air"});

    // Each title change adds one strip: the bound scene's title makes it on air, and an empty
    // title reads as Lumetra closed.
    ShowLumetra("Intro - Lumetra");
    ShowLumetra("");
    EXPECT_EQ(Strips(SentFor("d")), (Events{"Intro|Off air", "Intro|On air", "Intro|Lumetra closed"}));
    for (const json& m : SentFor("d")) {
        EXPECT_NE(m["event"], "setState");
        EXPECT_NE(m["event"], "setTitle");
    }
}

TEST_F(PluginTest, TurningADialMovesItsBindingThroughLumetrasListAndKeepsIt) {
    // Three scenes, so a turn can wrap: from Live at index 1, two ticks give 1 + 2 = 3, which
    // wraps to 0, Intro.
    lumetra.SetObjects({{"scenes", {"Intro", "Live", "Outro"}}});
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    Run();
    const auto turn = [&](int ticks) {
        plugin->DialRotate(kScene, "d", {{"controller", "Encoder"}, {"ticks", ticks}, {"pressed", false}}, "dev");
        Run();
        // The binding is read back from the plugin after the loop has run, so the test checks the
        // stored name and not only the strip.
        return plugin->LookupObjectName(ActionKind::Scene, "d");
    };
    EXPECT_EQ(turn(1), "Live");
    EXPECT_EQ(turn(2), "Intro");  // wraps past the end
    // From Intro at index 0, one tick back wraps to index 2, Outro.
    EXPECT_EQ(turn(-1), "Outro");
    // Zero ticks keeps the binding and adds no strip or settings; the expected list below has only
    // three turn pairs.
    EXPECT_EQ(turn(0), "Outro");
    // Each turn shows the new name at once, then stores it as the inspector would.
    Events turns;
    for (const json& m : SentFor("d")) {
        if (m["event"] == "setSettings") turns.push_back("settings " + m["payload"]["lm_object_name"].get<std::string>());
        if (m["event"] == "setFeedback") turns.push_back("strip " + m["payload"]["title"].get<std::string>());
    }
    // The first strip comes from the appearance, and each real turn adds a strip and then a
    // settings message.
    EXPECT_EQ(turns, (Events{"strip Intro", "strip Live", "settings Live", "strip Intro", "settings Intro",
                             "strip Outro", "settings Outro"}));
}

TEST_F(PluginTest, PushingOrTappingADialActsOnItsObjectLikeAKeyPress) {
    // Stream is in the title's brackets, so it is on air: the tap on Stream asks for false and the
    // push on Record asks for true.
    ShowLumetra("Intro - Lumetra [Stream]");
    plugin->WillAppear(kScene, "scene", DialAppearance("Live"), "dev");
    plugin->WillAppear(kOutput, "on", DialAppearance("Stream"), "dev");
    plugin->WillAppear(kOutput, "off", DialAppearance("Record"), "dev");
    plugin->WillAppear(kHotkey, "mute", DialAppearance("Mute"), "dev");
    TakeScripts();

    plugin->DialDown(kScene, "scene", json::object(), "dev");
    // Releasing a scene dial sends nothing, as only one switch_scene script is expected.
    plugin->DialUp(kScene, "scene", json::object(), "dev");
    plugin->TouchTap(kOutput, "on", {{"tapPos", {10, 20}}, {"hold", false}}, "dev");
    plugin->DialDown(kOutput, "off", json::object(), "dev");
    plugin->DialDown(kHotkey, "mute", json::object(), "dev");
    plugin->DialUp(kHotkey, "mute", json::object(), "dev");
    // A tap sends both a hotkey press and a release, whether or not hold is set.
    plugin->TouchTap(kHotkey, "mute", {{"tapPos", {1, 1}}, {"hold", true}}, "dev");
    EXPECT_EQ(TakeScripts(), (Events{
                                 R"(lumetra.switch_scene("Live"))",
                                 R"(lumetra.set_output("Stream", "false" == "true"))",
                                 R"(lumetra.set_output("Record", "true" == "true"))",
                                 R"(lumetra.set_hotkey("Mute", "true" == "true"))",
                                 R"(lumetra.set_hotkey("Mute", "false" == "true"))",
                                 R"(lumetra.set_hotkey("Mute", "true" == "true"))",
                                 R"(lumetra.set_hotkey("Mute", "false" == "true"))",
                             }));
    // No gesture here counts as a failed hand-over, so no context is alerted.
    for (const char* context : {"scene", "on", "off", "mute"}) EXPECT_TRUE(SentFor(context, "showAlert").empty());
}

TEST_F(PluginTest, WithLumetraClosedADialSaysSoAndItsPushesAndTurnsAlert) {
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    ShowLumetra("");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Intro|Lumetra closed");
    TakeScripts();
    plugin->DialDown(kScene, "d", json::object(), "dev");
    plugin->TouchTap(kScene, "d", {{"tapPos", {1, 1}}, {"hold", false}}, "dev");
    // This rotate carries no controller field, unlike the one in the turning test.
    plugin->DialRotate(kScene, "d", {{"ticks", 1}, {"pressed", false}}, "dev");
    EXPECT_TRUE(TakeScripts().empty());
    EXPECT_EQ(SentFor("d", "showAlert").size(), 3u);
    // The refused turn leaves the binding where it was.
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "d"), "Intro");
}

}  // namespace
}  // namespace plugin_test
