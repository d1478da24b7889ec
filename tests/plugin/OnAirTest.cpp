// Output keys and dials on air: the press modes, the second press that turns an output off, and
// the time on air counted on the keys that show it.

#include <regex>

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, OutputModesAskForTheSameStateEveryPress) {
    plugin->WillAppear(kOutput, "on", SettingsWith("Stream", {{"lm_output_mode", "on"}}), "dev");
    plugin->WillAppear(kOutput, "off", SettingsWith("Record", {{"lm_output_mode", "off"}}), "dev");
    for (const int shown : {0, 1}) {
        plugin->KeyDown(kOutput, "on", {{"state", shown}}, "dev");
        plugin->KeyDown(kOutput, "off", {{"state", shown}}, "dev");
    }
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_output("Stream", "true" == "true"))",
                                     R"(lumetra.set_output("Record", "false" == "true"))",
                                     R"(lumetra.set_output("Stream", "true" == "true"))",
                                     R"(lumetra.set_output("Record", "false" == "true"))"}));
    // What the plugin itself stores for a key keeps the key's other settings: an open inspector
    // rebinding a key whose object went, a dial turned to another output.
    lumetra.SetObjects({{"outputs", {"Main"}}});
    plugin->PropertyInspectorDidAppear(kOutput, "on", "dev");
    Run();
    plugin->PropertyInspectorDidDisappear(kOutput, "on", "dev");
    ASSERT_FALSE(SentFor("on", "setSettings").empty());
    EXPECT_EQ(SentFor("on", "setSettings").front()["payload"],
              json({{"lm_object_name", "Main"}, {"lm_output_mode", "on"}}));
    lumetra.SetObjects({{"outputs", {"Main", "Backup"}}});
    plugin->WillAppear(kOutput, "dial", DialAppearance("Main", {{"lm_show_time", true}}), "dev");
    Run();
    plugin->DialRotate(kOutput, "dial", {{"ticks", 1}}, "dev");
    ASSERT_FALSE(SentFor("dial", "setSettings").empty());
    EXPECT_EQ(SentFor("dial", "setSettings").back()["payload"],
              json({{"lm_object_name", "Backup"}, {"lm_show_time", true}}));
}

// A press that would turn an enabled output off asks again first; only a second press within the
// window sends it, and the key shows its name again after either.
TEST_F(PluginTest, TurningAnOutputOffTakesASecondPressWithinTheWindow) {
    ShowLumetra("Elsewhere - Lumetra [Stream]");
    plugin->WillAppear(kOutput, "o", SettingsWith("Stream", {{"lm_confirm_off", true}}), "dev");
    plugin->WillAppear(kOutput, "d", DialAppearance("Stream", {{"lm_confirm_off", true}}), "dev");

    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_TRUE(TakeScripts().empty());
    EXPECT_EQ(LastTitle("o"), "Press\nagain");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|Press again");
    Advance(1999ms);
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_output("Stream", "false" == "true"))",
                                     R"(lumetra.set_output("Stream", "false" == "true"))"}));
    EXPECT_EQ(LastTitle("o"), "Stream");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|On");

    // Unanswered, the request runs out on its own and the next press asks again.
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_EQ(LastTitle("o"), "Press\nagain");
    Advance(2s);
    EXPECT_EQ(LastTitle("o"), "Stream");
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_TRUE(TakeScripts().empty());
    // Turning on never asks.
    ShowLumetra("Elsewhere - Lumetra");
    Advance(2s);  // past the request the last press made
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_output("Stream", "true" == "true"))"});
}

// A request for a second press belongs to the output it was made for: turning the dial to another
// output or rebinding the key ends it, and the next press asks anew for the new output instead of
// turning it off at once.
TEST_F(PluginTest, ASecondPressBelongsToTheOutputItWasAskedFor) {
    lumetra.SetObjects({{"outputs", {"Main Out", "Stream"}}});
    ShowLumetra("Elsewhere - Lumetra [Main Out|Stream]");
    plugin->WillAppear(kOutput, "d", DialAppearance("Main Out", {{"lm_confirm_off", true}}), "dev");
    plugin->WillAppear(kOutput, "k", SettingsWith("Main Out", {{"lm_confirm_off", true}}), "dev");
    Run();

    plugin->DialDown(kOutput, "d", json::object(), "dev");
    plugin->KeyDown(kOutput, "k", {{"state", 1}}, "dev");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Main Out|Press again");
    EXPECT_EQ(LastTitle("k"), "Press\nagain");
    plugin->DialRotate(kOutput, "d", {{"ticks", 1}}, "dev");
    plugin->SendToPlugin(kOutput, "k", {{"lm_object_name", "Stream"}, {"lm_confirm_off", true}}, "dev");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|On");
    EXPECT_EQ(LastTitle("k"), "Stream");

    plugin->DialDown(kOutput, "d", json::object(), "dev");
    plugin->KeyDown(kOutput, "k", {{"state", 1}}, "dev");
    EXPECT_TRUE(TakeScripts().empty()) << "the new output asks first";
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|Press again");
    EXPECT_EQ(LastTitle("k"), "Press\nagain");
}

// Lumetra turns the output off by itself while the key asks for the second press: the key shows it
// off, and the second press, meant as "off", turns nothing on.
TEST_F(PluginTest, ASecondPressNeverTurnsAnOutputOn) {
    ShowLumetra("Elsewhere - Lumetra [Stream]");
    plugin->WillAppear(kOutput, "k", SettingsWith("Stream", {{"lm_confirm_off", true}}), "dev");
    plugin->WillAppear(kOutput, "d", DialAppearance("Stream", {{"lm_confirm_off", true}}), "dev");
    plugin->KeyDown(kOutput, "k", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_EQ(LastTitle("k"), "Press\nagain");

    ShowLumetra("Elsewhere - Lumetra");
    EXPECT_EQ(LastTitle("k"), "Stream");
    EXPECT_EQ(LastState("k"), 0);
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|Off");
    Advance(1s);
    plugin->KeyDown(kOutput, "k", {{"state", 0}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_TRUE(TakeScripts().empty());
    EXPECT_EQ(LastTitle("k"), "Stream");

    // Past the request, a press is a press again.
    plugin->KeyDown(kOutput, "k", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_output("Stream", "true" == "true"))"});
}

// The key counts up one second at a time past a minute, each second's title once, and shows its
// name alone once the output is off.
TEST_F(PluginTest, TimeOnAirCountsOnTheKeysThatShowIt) {
    plugin->WillAppear(kOutput, "timed", SettingsWith("Stream", {{"lm_show_time", true}}), "dev");
    plugin->WillAppear(kOutput, "plain", Settings("Stream"), "dev");
    plugin->WillAppear(kOutput, "dial", DialAppearance("Stream", {{"lm_show_time", true}}), "dev");
    ShowLumetra("Elsewhere - Lumetra [Stream]");
    Advance(65s);
    ShowLumetra("Elsewhere - Lumetra");
    Events titles;
    for (const json& m : SentFor("timed", "setTitle")) titles.push_back(m["payload"]["title"]);
    ASSERT_EQ(titles.size(), 68u);  // the name, 0:00 to 1:05, the name again
    EXPECT_EQ(titles.front(), "Stream");
    EXPECT_EQ(titles[1], "Stream\n0:00");
    EXPECT_EQ(titles[60], "Stream\n0:59");
    EXPECT_EQ(titles[61], "Stream\n1:00");
    EXPECT_EQ(titles[66], "Stream\n1:05");
    EXPECT_EQ(titles.back(), "Stream");
    EXPECT_EQ(SentFor("plain", "setTitle").size(), 1u);
    const Events strips = Strips(SentFor("dial"));
    EXPECT_EQ(strips[strips.size() - 2], "Stream|On 1:05");
    EXPECT_EQ(strips.back(), "Stream|Off");
    // Off air, the clock sends nothing more.
    const auto sent = outbound.Messages().size();
    Advance(5s);
    EXPECT_EQ(outbound.Messages().size(), sent);
}

}  // namespace
}  // namespace plugin_test
