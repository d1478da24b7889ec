// Which key is bound to which of Lumetra's objects: settings, the inspector's choice, keys that
// appear and go, and what they are shown as they do.

#include <map>

#include "plugin/PluginFixture.h"

namespace plugin_test {
namespace {

TEST_F(PluginTest, SettingsBindAndTitleTheKey) {
    plugin->DidReceiveSettings(kScene, "k", {{"settings", json::object()}}, "dev");
    plugin->DidReceiveSettings(kScene, "k", json::object(), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "");

    plugin->DidReceiveSettings(kScene, "k", Settings("Main Stage"), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "Main Stage");
    plugin->DidReceiveSettings(kScene, "k", Settings(""), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "");
    EXPECT_EQ(EventsFor("k"), (Events{"setTitle Main\nStage", "setTitle "}));
}

// A name that is not text (an older inspector's, a hand-edited profile's) binds nothing: the key
// or dial is shown unbound at once, with its state and its list, and the next settings bind it.
TEST_F(PluginTest, ANameThatIsNotTextLeavesTheKeyUnboundButShown) {
    const json names[] = {json::object(), 5, nullptr, json::array(), true};
    int n = 0;
    for (const json& name : names) {
        SCOPED_TRACE(name.dump());
        const std::string key = "key" + std::to_string(n);
        const std::string dial = "dial" + std::to_string(n++);
        plugin->WillAppear(kScene, key, {{"settings", {{"lm_object_name", name}}}}, "dev");
        plugin->WillAppear(kOutput, dial, DialAppearance("Stream", {{"lm_object_name", name}}), "dev");
        EXPECT_EQ(EventsFor(key), (Events{"setTitle ", "setState 0", R"(inspector {"options":["Intro","Live"]})"}));
        EXPECT_EQ(Strips(SentFor(dial)), Events{"|"});
        plugin->SendToPlugin(kScene, key, {{"lm_object_name", name}}, "dev");
        EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, key), "");
        plugin->DidReceiveSettings(kScene, key, Settings("Intro"), "dev");
        EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, key), "Intro");
    }
}

TEST_F(PluginTest, TheInspectorsChoiceIsStoredWholeAsTheKeysSettings) {
    plugin->SendToPlugin(kHotkey, "h", {{"lm_object_name", "Scene 2"}, {"extra", 1}}, "dev");
    EXPECT_EQ(EventsFor("h"), (Events{"setTitle Scene 2", R"(setSettings {"extra":1,"lm_object_name":"Scene 2"})"}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Hotkey, "h"), "Scene 2");
    plugin->SendToPlugin(kHotkey, "h", {{"other", 1}}, "dev");
    EXPECT_EQ(EventsFor("h").size(), 2u);
}

TEST_F(PluginTest, AppearingKeysAreListedBoundAndOutputsStartOff) {
    // The title and the state at once, from what Lumetra's title said last; the list once it came.
    plugin->WillAppear(kOutput, "o", Settings("Record"), "dev");
    EXPECT_EQ(EventsFor("o"), (Events{"setTitle Record", "setState 0", R"(inspector {"options":["Stream","Record"]})"}));

    // Appearing never rebinds, even to an object Lumetra does not have.
    plugin->WillAppear(kScene, "s", Settings("Gone"), "dev");
    EXPECT_EQ(EventsFor("s"), (Events{"setTitle Gone", "setState 0", R"(inspector {"options":["Intro","Live"]})"}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Gone");

    plugin->WillDisappear(kScene, "s", json::object(), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "");
    EXPECT_EQ(EventsFor("s").size(), 3u);

    ShowLumetra("");
    plugin->WillAppear(kHotkey, "h", Settings("Mute"), "dev");
    EXPECT_EQ(EventsFor("h"), (Events{"setTitle Mute\nclosed", R"(inspector {"app_not_running":true})"}));
}

TEST_F(PluginTest, AKeyAppearingWithoutATemporaryFolderIsStillBoundTitledAndSet) {
    std::filesystem::remove_all(folders.Temp());
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    EXPECT_EQ(EventsFor("o"), (Events{"setTitle Stream", "setState 0"}));
    std::filesystem::create_directories(folders.Temp());
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Output, "o"), "Stream");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_output("Stream", "true" == "true"))"});
}

// Keys appearing, going and opening inspectors while the sweep, the list refreshes and the
// inspectors' refreshes come round: each kind's registry ends with the last appearance of each
// key, unless that kind's key went after it.
TEST_F(PluginTest, KeysAppearingAndGoingBetweenTheTimers) {
    ShowLumetra("Intro - Lumetra [Stream]");
    for (int i = 0; i < 40; ++i) {
        const std::string context = "k" + std::to_string(i % 5);
        plugin->WillAppear(i % 2 ? kScene : kOutput, context, Settings(i % 3 ? "Intro" : "Stream"), "d");
        if (i % 4 == 0) plugin->PropertyInspectorDidAppear(kScene, context, "d");
        if (i % 4 == 2) plugin->PropertyInspectorDidDisappear(kScene, context, "d");
        if (i % 7 == 0) plugin->WillDisappear(i % 2 ? kScene : kOutput, context, json::object(), "d");
        Advance(300ms);
    }
    const std::map<std::pair<ActionKind, std::string>, std::string> bound = {
        {{ActionKind::Output, "k0"}, "Stream"}, {{ActionKind::Output, "k1"}, "Stream"},
        {{ActionKind::Output, "k2"}, "Intro"},  {{ActionKind::Output, "k3"}, "Intro"},
        {{ActionKind::Output, "k4"}, "Intro"},  {{ActionKind::Scene, "k1"}, "Intro"},
        {{ActionKind::Scene, "k2"}, "Intro"},   {{ActionKind::Scene, "k3"}, "Stream"},
        {{ActionKind::Scene, "k4"}, "Stream"},
    };
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Output}) {
        for (int i = 0; i < 5; ++i) {
            const std::string context = "k" + std::to_string(i);
            const auto it = bound.find({kind, context});
            EXPECT_EQ(plugin->LookupObjectName(kind, context), it == bound.end() ? "" : it->second)
                << context << (kind == ActionKind::Scene ? " as a scene key" : " as an output key");
        }
    }
}

// Settings that arrive for a key or a dial after it went (an inspector still open as the page
// turns, settings in flight) bind nothing, so nothing is ever sent to it again; appearing again,
// it takes them as before.
TEST_F(PluginTest, AGoneKeyOrDialTakesNoSettings) {
    struct Case {
        const char* action;
        bool dial;
        bool fromInspector;
    };
    const Case cases[] = {{kScene, false, false}, {kScene, false, true}, {kOutput, false, true},
                          {kOutput, true, false}, {kHotkey, true, true}};
    int n = 0;
    for (const Case& c : cases) {
        const std::string context = "gone" + std::to_string(n++);
        SCOPED_TRACE(context);
        plugin->WillAppear(c.action, context, c.dial ? DialAppearance("Stream") : Settings("Stream"), "dev");
        plugin->WillDisappear(c.action, context, json::object(), "dev");
        const auto sentBefore = SentFor(context).size();
        for (int twice = 0; twice < 2; ++twice) {
            if (c.fromInspector) {
                plugin->SendToPlugin(c.action, context, {{"lm_object_name", "Record"}}, "dev");
            } else {
                plugin->DidReceiveSettings(c.action, context, Settings("Record"), "dev");
            }
        }
        Advance(1s);
        EXPECT_EQ(SentFor(context).size(), sentBefore);
        EXPECT_EQ(plugin->LookupObjectName(GetActionKind(c.action), context), "");

        plugin->WillAppear(c.action, context, c.dial ? DialAppearance("Stream") : Settings("Stream"), "dev");
        plugin->DidReceiveSettings(c.action, context, Settings("Record"), "dev");
        EXPECT_EQ(plugin->LookupObjectName(GetActionKind(c.action), context), "Record");
    }
}

}  // namespace
}  // namespace plugin_test
