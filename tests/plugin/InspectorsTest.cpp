// The property inspectors' lists of Lumetra's objects: asked for as they open and refreshed while
// they stay open, answers that cannot be chosen from, and keys that go while theirs is on its way.

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, AnOpenInspectorRebindsAKeyWhoseObjectIsGone) {
    plugin->WillAppear(kScene, "s", Settings("Gone"), "dev");
    Run();
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    Run();
    Events events;
    for (const std::string& event : EventsFor("s")) {
        if (event.rfind("setState", 0) != 0) events.push_back(event);
    }
    EXPECT_EQ(events, (Events{"setTitle Gone", R"(inspector {"options":["Intro","Live"]})",
                              R"(inspector {"options":["Intro","Live"]})", "setTitle Intro",
                              R"(setSettings {"lm_object_name":"Intro"})"}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Intro");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
}

TEST_F(PluginTest, ListsThatCannotBeChosenFromKeepTheBinding) {
    const std::pair<const char*, json> cases[] = {
        {"empty list", {{"scenes", json::array()}}},
        {"not a list", {{"scenes", "Intro"}}},
        {"names that are not text", {{"scenes", {1, 2}}}},
        {"no scenes", {{"outputs", {"A"}}}},
        {"not an object", json::array({"Intro"})},
    };
    ShowLumetra("");
    plugin->WillAppear(kScene, "s", Settings("Kept"), "dev");
    ShowLumetra("Elsewhere - Lumetra");
    for (const auto& [name, objects] : cases) {
        SCOPED_TRACE(name);
        lumetra.SetObjects(objects);
        plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
        plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
        Advance(2s);  // a refresh as well
        plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
        plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
        Run();
        EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Kept");
    }
    EXPECT_TRUE(SentFor("s", "setSettings").empty());
    // Titled once while Lumetra was closed, and once more as it came back.
    EXPECT_EQ(SentFor("s", "setTitle").size(), 2u);
    // Only the well-formed empty list is forwarded (after the appearance's word that Lumetra was away).
    const auto sent = SentFor("s", "sendToPropertyInspector");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front()["payload"], json({{"app_not_running", true}}));
    for (std::size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i]["payload"], json({{"options", json::array()}}));
}

TEST_F(PluginTest, InspectorRefreshesUntilItsLastAppearanceIsMatched) {
    ShowLumetra("");
    plugin->WillAppear(kScene, "s", json::object(), "dev");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");  // nothing open: ignored
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    const auto count = [this] { return SentFor("s", "sendToPropertyInspector").size(); };
    EXPECT_EQ(count(), 3u);  // the appearance's and each opening's word that Lumetra is away

    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    Advance(2s);
    EXPECT_EQ(count(), 4u) << "the refreshes go on while one appearance is unmatched";

    // Lumetra starts: the next refresh brings the list, and binds the unbound key to its first scene.
    ShowLumetra("Intro - Lumetra");
    Advance(2s);
    EXPECT_EQ(SentFor("s", "sendToPropertyInspector").back()["payload"], json({{"options", {"Intro", "Live"}}}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Intro");

    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    const auto afterLastClose = count();
    Advance(10s);
    EXPECT_EQ(count(), afterLastClose);
}

TEST_F(PluginTest, KeysOfOtherKindsGetNoList) {
    plugin->WillAppear(kOther, "x", Settings("A"), "dev");
    EXPECT_TRUE(EventsFor("x").empty());
    ShowLumetra("");
    plugin->WillAppear(kOther, "x", Settings("A"), "dev");
    EXPECT_EQ(EventsFor("x"), Events{R"(inspector {"app_not_running":true})"});
}

TEST_F(PluginTest, AKeyThatGoesWhileItsInspectorIsOpenIsNeverSentAnythingAgain) {
    plugin->WillAppear(kScene, "s", json::object(), "dev");
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    Run();
    ASSERT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Intro");
    plugin->WillDisappear(kScene, "s", json::object(), "dev");
    const auto sentBefore = SentFor("s").size();

    // Past the next inspector refreshes and looks.
    Advance(10s);
    Look();
    EXPECT_EQ(SentFor("s").size(), sentBefore);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");  // the application may still say so: ignored
}

TEST_F(PluginTest, AKeyThatGoesWhileItsListIsOnTheWayIsNotRebound) {
    plugin->WillAppear(kScene, "s", Settings("Gone"), "dev");
    Run();
    const auto sentBefore = outbound.Messages().size();
    // The answer comes to the loop only after the key went.
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    plugin->WillDisappear(kScene, "s", json::object(), "dev");
    Run();
    EXPECT_EQ(outbound.Messages().size(), sentBefore);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "");
}

TEST_F(PluginTest, AnInspectorIsToldWhenLumetraRefusesScripts) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    desktop.SetCopyDataResult(platform::CopyDataResult::Refused);
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    EXPECT_EQ(SentFor("s").back()["payload"], json({{"app_running_as_admin", true}}));
    // A timed-out or lost hand-over tells the page nothing new: the next refresh tries again.
    desktop.SetCopyDataResult(platform::CopyDataResult::TimedOut);
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    EXPECT_EQ(SentFor("s", "sendToPropertyInspector").back()["payload"], json({{"app_running_as_admin", true}}));
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    EXPECT_TRUE(folders.TempFiles().empty());
}

}  // namespace
}  // namespace plugin_test
