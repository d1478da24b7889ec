#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include "bridge/LumetraBridge.h"
#include "plugin/LumetraPlugin.h"
#include "support/FakeDesktop.h"
#include "support/FakeLumetra.h"
#include "support/RecordingOutbound.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kScene = "com.korvane.lumetra.scene";
constexpr const char* kHotkey = "com.korvane.lumetra.hotkey";
constexpr const char* kOutput = "com.korvane.lumetra.output";
constexpr const char* kOther = "com.example.other";

json Settings(const std::string& name) { return {{"settings", {{"lm_object_name", name}}}}; }

// The sweep's own timer never comes round during a test: the tests sweep when they change the
// desktop (Sweep), so that every message has a known cause.
Timing TestTiming() {
    Timing timing;
    timing.sweep = 1h;
    timing.stateRefresh = 1h;  // a sweep sends only what changed
    timing.inspectorRefresh = 100ms;
    timing.pressCheck = 1h;
    return timing;
}

class Plugin : public testing::Test {
protected:
    void SetUp() override {
        folders.WriteTemplate("switch_to_scene.lua", "lumetra.switch_scene(\"OBJECT_NAME\")");
        folders.WriteTemplate("activate_hotkey.lua", "lumetra.set_hotkey(\"OBJECT_NAME\", \"PRESS\" == \"true\")");
        folders.WriteTemplate("toggle_output.lua", "lumetra.set_output(\"OBJECT_NAME\", \"ENABLED_STATE\" == \"true\")");
        folders.WriteTemplate("get_objects.lua", "write_objects(\"OUTPUT_FILE\")");
        desktop.ShowLumetra("Elsewhere - Lumetra");
        Start(TestTiming());
    }

    void TearDown() override { Stop(); }

    void Start(const Timing& timing) {
        const int reads = desktop.TitleReadCount();
        bridge = std::make_unique<LumetraBridge>(desktop, folders.Plugin(), timing, folders.Temp());
        plugin = std::make_unique<LumetraPlugin>(*bridge, outbound, DeckWords{}, timing);
        // The plugin reads the title once as it is made, and its timer's first sweep once more at
        // once. That sweep asks Lumetra for its lists as it finds the window, and the lists, new to
        // this plugin, wake the timer for one more sweep that reads the title against them. Only
        // then is the timer at rest; from then on the tests sweep themselves.
        ASSERT_TRUE(test_support::WaitUntil([&] { return desktop.TitleReadCount() >= reads + 3; }));
        Flush();
        Sweep();
    }

    void Stop() {
        plugin.reset();  // ends the timers and the bridge's work, which calls into the plugin
        bridge.reset();
    }

    // One sweep, on this thread: the desktop as it is now, read and sent to every key.
    void Sweep() { plugin->SyncKeyStates(); }

    void ShowLumetra(const std::string& title) {
        desktop.ShowLumetra(title);
        Sweep();
    }

    // Waits until the bridge has carried out everything asked of it so far, answers included.
    void Flush() { ASSERT_TRUE(test_support::WaitUntil([&] { return bridge->Idle(); })); }

    std::vector<std::string> TakeScripts() {
        Flush();
        return lumetra.TakeScripts();
    }

    // Every message sent so far for `context`, as JSON, optionally only of one event.
    std::vector<json> SentFor(const std::string& context, const std::string& event = "") {
        Flush();
        std::vector<json> found;
        for (const std::string& text : outbound.Messages()) {
            json message = json::parse(text);
            if (message.value("context", "") != context) continue;
            if (!event.empty() && message["event"] != event) continue;
            found.push_back(message);
        }
        return found;
    }

    // Waits until `predicate` holds for the messages of `context`.
    bool WaitFor(const std::string& context, const std::function<bool(const std::vector<json>&)>& predicate,
                 std::chrono::milliseconds limit = 10s) {
        return test_support::WaitUntil([&] { return predicate(SentFor(context)); }, limit, 5ms);
    }

    // The events sent for `context`.
    std::vector<std::string> EventsFor(const std::string& context) {
        std::vector<std::string> events;
        for (const json& message : SentFor(context)) {
            if (message["event"] == "setState") {
                events.push_back("setState " + message["payload"]["state"].dump());
            } else if (message["event"] == "setTitle") {
                events.push_back("setTitle " + message["payload"]["title"].get<std::string>());
            } else if (message["event"] == "sendToPropertyInspector") {
                events.push_back("inspector " + message["payload"].dump());
            } else if (message["event"] == "setSettings") {
                events.push_back("setSettings " + message["payload"].dump());
            } else {
                events.push_back(message["event"].get<std::string>());
            }
        }
        return events;
    }

    int LastState(const std::string& context) {
        const auto states = SentFor(context, "setState");
        return states.empty() ? -1 : states.back()["payload"]["state"].get<int>();
    }

    FakeDesktop desktop;
    TestFolders folders;
    FakeLumetra lumetra{desktop};
    RecordingOutbound outbound;
    std::unique_ptr<LumetraBridge> bridge;
    std::unique_ptr<LumetraPlugin> plugin;
};

using Events = std::vector<std::string>;

TEST_F(Plugin, SceneKeyPressSwitchesTheSceneAndLightsTheKey) {
    plugin->DidReceiveSettings(kScene, "k1", Settings("Intro"), "dev");
    plugin->KeyDown(kScene, "k1", {{"state", 0}}, "dev");
    plugin->KeyUp(kScene, "k1", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{"lumetra.switch_scene(\"Intro\")"});
    // Lumetra still shows another scene, so the only state 1 messages are the press's own.
    int ones = 0;
    for (const json& m : SentFor("k1", "setState")) ones += m["payload"]["state"] == 1;
    EXPECT_EQ(ones, 2);
}

TEST_F(Plugin, HotkeyPressAndReleaseSendTwoScriptsWithEscapedNames) {
    // Lumetra has the hotkey: its lists are asked for as its window is found, and a press of a
    // name they lack would alert.
    lumetra.SetObjects({{"scenes", {"Intro"}}, {"hotkeys", {"PRESSURE \"x\" \\"}}, {"outputs", json::array()}});
    plugin->RequestObjectList(kHotkey, "other", false);
    Flush();
    plugin->DidReceiveSettings(kHotkey, "h", Settings("PRESSURE \"x\" \\"), "dev");
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    plugin->KeyUp(kHotkey, "h", json::object(), "dev");
    EXPECT_EQ(TakeScripts(),
              (Events{R"(lumetra.set_hotkey("PRESSURE \"x\" \\", "true" == "true"))",
                      R"(lumetra.set_hotkey("PRESSURE \"x\" \\", "false" == "true"))"}));
    EXPECT_EQ(EventsFor("h"), Events{"setTitle PRESSURE\n\"x\"\n\\"});
}

TEST_F(Plugin, OutputKeyAsksForTheOppositeOfWhatItShows) {
    plugin->DidReceiveSettings(kOutput, "o", Settings("Stream"), "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyUp(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_THROW(plugin->KeyDown(kOutput, "o", json::object(), "dev"), json::out_of_range);
    EXPECT_THROW(plugin->KeyDown(kOutput, "o", nullptr, "dev"), json::type_error);
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_output("Stream", "true" == "true"))",
                                             R"(lumetra.set_output("Stream", "false" == "true"))"}));
}

TEST_F(Plugin, AnUnboundKeyStillSendsItsScriptWithAnEmptyName) {
    Flush();  // the lists asked for as Lumetra's window was found
    plugin->KeyDown(kScene, "unbound", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), Events{"lumetra.switch_scene(\"\")"});
    // Lumetra lists no scene of that name.
    EXPECT_EQ(EventsFor("unbound"), (Events{"setState 1", "showAlert"}));
}

TEST_F(Plugin, WithoutLumetraAPressOnlyShowsAnAlert) {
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

TEST_F(Plugin, KeysOfOtherPluginsAreLeftAloneWhileLumetraRuns) {
    plugin->KeyDown(kOther, "x", {{"state", 0}}, "dev");
    plugin->KeyUp(kOther, "x", {{"state", 0}}, "dev");
    plugin->SendToPlugin(kOther, "x", {{"lm_object_name", "A"}}, "dev");
    plugin->DidReceiveSettings(kOther, "x", Settings("A"), "dev");
    EXPECT_TRUE(EventsFor("x").empty());
    EXPECT_TRUE(TakeScripts().empty());
}

TEST_F(Plugin, SettingsBindAndTitleTheKey) {
    plugin->DidReceiveSettings(kScene, "k", {{"settings", json::object()}}, "dev");
    plugin->DidReceiveSettings(kScene, "k", json::object(), "dev");
    EXPECT_THROW(plugin->DidReceiveSettings(kScene, "k", {{"settings", {{"lm_object_name", 5}}}}, "dev"),
                 json::type_error);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "");

    plugin->DidReceiveSettings(kScene, "k", Settings("Main Stage"), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "Main Stage");
    plugin->DidReceiveSettings(kScene, "k", Settings(""), "dev");
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "k"), "");
    EXPECT_EQ(EventsFor("k"), (Events{"setTitle Main\nStage", "setTitle "}));
}

TEST_F(Plugin, TheInspectorsChoiceIsStoredWholeAsTheKeysSettings) {
    plugin->SendToPlugin(kHotkey, "h", {{"lm_object_name", "Scene 2"}, {"extra", 1}}, "dev");
    EXPECT_EQ(EventsFor("h"), (Events{"setTitle Scene 2", R"(setSettings {"extra":1,"lm_object_name":"Scene 2"})"}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Hotkey, "h"), "Scene 2");
    plugin->SendToPlugin(kHotkey, "h", {{"other", 1}}, "dev");
    EXPECT_EQ(EventsFor("h").size(), 2u);
}

TEST_F(Plugin, AppearingKeysAreListedBoundAndOutputsStartOff) {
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

TEST_F(Plugin, KeyStatesFollowLumetrasTitleExactly) {
    ShowLumetra("Live - Lumetra [Stream| Record ]");
    const std::map<std::string, std::pair<const char*, std::string>> keys = {
        {"s-live", {kScene, "Live"}},      {"s-live-2", {kScene, "Live"}},   {"s-case", {kScene, "live"}},
        {"s-blank", {kScene, "Live "}},    {"s-intro", {kScene, "Intro"}},   {"o-stream", {kOutput, "Stream"}},
        {"o-record", {kOutput, "Record"}}, {"o-other", {kOutput, "Backup"}}, {"h", {kHotkey, "Live"}},
    };
    for (const auto& [context, key] : keys) plugin->WillAppear(key.first, context, Settings(key.second), "d");
    Sweep();
    const std::map<std::string, int> expected = {{"s-live", 1}, {"s-live-2", 1}, {"s-case", 0},
                                                 {"s-blank", 0}, {"s-intro", 0},  {"o-stream", 1},
                                                 {"o-record", 1}, {"o-other", 0}};
    for (const auto& [context, state] : expected) {
        EXPECT_TRUE(WaitFor(context, [&](const std::vector<json>&) { return LastState(context) == state; }))
            << context;
    }
    EXPECT_EQ(LastState("h"), -1);

    ShowLumetra("");
    for (const auto& [context, state] : expected) {
        EXPECT_TRUE(WaitFor(context, [&](const std::vector<json>&) { return LastState(context) == 0; })) << context;
    }
    EXPECT_EQ(LastState("h"), -1);

    // A key that went away is no longer set.
    plugin->WillDisappear(kScene, "s-live", json::object(), "d");
    const auto before = SentFor("s-live", "setState").size();
    ShowLumetra("Live - Lumetra");
    EXPECT_EQ(SentFor("s-live", "setState").size(), before);
}

TEST_F(Plugin, AnOpenInspectorRebindsAKeyWhoseObjectIsGone) {
    plugin->WillAppear(kScene, "s", Settings("Gone"), "dev");
    Flush();
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    EXPECT_TRUE(WaitFor("s", [](const std::vector<json>& sent) { return sent.size() >= 6; }));
    Events events;
    for (const std::string& event : EventsFor("s")) {
        if (event.rfind("setState", 0) != 0 && events.size() < 5) events.push_back(event);
    }
    EXPECT_EQ(events, (Events{"setTitle Gone", R"(inspector {"options":["Intro","Live"]})",
                              R"(inspector {"options":["Intro","Live"]})", "setTitle Intro",
                              R"(setSettings {"lm_object_name":"Intro"})"}));
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "Intro");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
}

TEST_F(Plugin, ListsThatCannotBeChosenFromKeepTheBinding) {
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
        plugin->PropertyInspectorDidAppear(kScene, "s", "dev");  // a synchronous refresh as well
        plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
        plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
        Flush();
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

TEST_F(Plugin, InspectorRefreshesUntilItsLastAppearanceIsMatched) {
    ShowLumetra("");
    plugin->WillAppear(kScene, "s", json::object(), "dev");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");  // nothing open: ignored
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    const auto count = [this] { return SentFor("s", "sendToPropertyInspector").size(); };
    EXPECT_TRUE(WaitFor("s", [&](const std::vector<json>&) { return count() >= 2; }));

    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    const auto afterFirstClose = count();
    EXPECT_TRUE(WaitFor("s", [&](const std::vector<json>&) { return count() > afterFirstClose; }, 10s))
        << "the timer must go on while one appearance is unmatched";

    // Lumetra starts: the next refresh brings the list, and binds the unbound key to its first scene.
    ShowLumetra("Intro - Lumetra");
    EXPECT_TRUE(WaitFor("s", [&](const std::vector<json>&) {
        return SentFor("s", "sendToPropertyInspector").back()["payload"] == json({{"options", {"Intro", "Live"}}});
    }));
    EXPECT_TRUE(WaitFor("s", [&](const std::vector<json>&) { return plugin->LookupObjectName(ActionKind::Scene, "s") == "Intro"; }));

    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    const auto afterLastClose = count();
    std::this_thread::sleep_for(4 * TestTiming().inspectorRefresh);
    EXPECT_EQ(count(), afterLastClose);
}

TEST_F(Plugin, KeysOfOtherKindsStillRunTheScriptButGetNoList) {
    plugin->WillAppear(kOther, "x", Settings("A"), "dev");
    EXPECT_TRUE(EventsFor("x").empty());
    ShowLumetra("");
    plugin->WillAppear(kOther, "x", Settings("A"), "dev");
    EXPECT_EQ(EventsFor("x"), Events{R"(inspector {"app_not_running":true})"});
}

TEST_F(Plugin, KeysAppearingAndGoingWhileTheTimersRun) {
    // Registries change on this thread while the state timer and inspector timers read them.
    Stop();
    Timing busy;
    busy.sweep = 5ms;
    Start(busy);
    ShowLumetra("Intro - Lumetra [Stream]");
    for (int i = 0; i < 40; ++i) {
        const std::string context = "k" + std::to_string(i % 5);
        plugin->WillAppear(i % 2 ? kScene : kOutput, context, Settings(i % 3 ? "Intro" : "Stream"), "d");
        if (i % 4 == 0) plugin->PropertyInspectorDidAppear(kScene, context, "d");
        if (i % 4 == 2) plugin->PropertyInspectorDidDisappear(kScene, context, "d");
        if (i % 7 == 0) plugin->WillDisappear(i % 2 ? kScene : kOutput, context, json::object(), "d");
        std::this_thread::sleep_for(10ms);
    }
    Flush();
    // Each kind's registry holds the last appearance of each key, unless that kind's key went
    // after it; the timers that read the registries all along changed none of it.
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

TEST_F(Plugin, AKeyThatGoesWhileItsInspectorIsOpenIsNeverSentAnythingAgain) {
    plugin->WillAppear(kScene, "s", json::object(), "dev");
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    EXPECT_TRUE(WaitFor("s", [&](const std::vector<json>&) { return plugin->LookupObjectName(ActionKind::Scene, "s") == "Intro"; }));
    plugin->WillDisappear(kScene, "s", json::object(), "dev");
    const auto sentBefore = SentFor("s").size();

    // Past the next inspector refreshes and state sweeps.
    std::this_thread::sleep_for(4 * TestTiming().inspectorRefresh);
    Sweep();
    EXPECT_EQ(SentFor("s").size(), sentBefore);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");  // the application may still say so: ignored
}

TEST_F(Plugin, AKeyThatGoesDuringARefreshInFlightIsNotRebound) {
    ShowLumetra("");
    plugin->WillAppear(kScene, "s", Settings("Gone"), "dev");
    ShowLumetra("Elsewhere - Lumetra");
    // The lists asked for as Lumetra's window appeared come first.
    Flush();
    const int asked = lumetra.ListRequests();
    lumetra.SetListDelay(300ms);
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    test_support::WaitUntil([&] { return lumetra.ListRequests() != asked; });
    ASSERT_EQ(lumetra.ListRequests(), asked + 1) << "the refresh must be in flight";

    plugin->WillDisappear(kScene, "s", json::object(), "dev");
    // Counted without waiting: the answer is still on its way.
    const auto sentBefore = outbound.Messages().size();
    Flush();
    EXPECT_EQ(outbound.Messages().size(), sentBefore);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "s"), "");
}

TEST_F(Plugin, AKeyAppearingWithoutATemporaryFolderIsStillBoundTitledAndSet) {
    std::filesystem::remove_all(folders.Temp());
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    EXPECT_EQ(EventsFor("o"), (Events{"setTitle Stream", "setState 0"}));
    std::filesystem::create_directories(folders.Temp());
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Output, "o"), "Stream");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_output("Stream", "true" == "true"))"});
}

TEST_F(Plugin, AnOutputKeyInAMultiActionAsksForTheStateTheUserChose) {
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
        EXPECT_EQ(TakeScripts(),
                  Events{std::string("lumetra.set_output(\"Stream\", \"") + wanted + "\" == \"true\")"});
    }
}

TEST_F(Plugin, APressThatLumetraDoesNotTakeAlertsAndLeavesNoScript) {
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

TEST_F(Plugin, AnInspectorIsToldWhenLumetraRefusesScripts) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    desktop.SetCopyDataResult(platform::CopyDataResult::Refused);
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    EXPECT_TRUE(WaitFor("s", [](const std::vector<json>& sent) {
        return !sent.empty() && sent.back()["payload"] == json({{"app_running_as_admin", true}});
    }));
    // A timed-out or lost hand-over tells the page nothing new: the next refresh tries again.
    desktop.SetCopyDataResult(platform::CopyDataResult::TimedOut);
    plugin->PropertyInspectorDidAppear(kScene, "s", "dev");
    const auto sent = SentFor("s", "sendToPropertyInspector");
    EXPECT_EQ(sent.back()["payload"], json({{"app_running_as_admin", true}}));
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    plugin->PropertyInspectorDidDisappear(kScene, "s", "dev");
    EXPECT_TRUE(folders.TempFiles().empty());
}

TEST_F(Plugin, APressOnAnObjectMissingFromLumetrasLatestListAlertsButStillSendsTheScript) {
    // Lumetra's lists are asked for as its window is found: a key bound before any appeared is
    // judged on them already (Lumetra started after the keys, at login).
    Flush();
    plugin->DidReceiveSettings(kScene, "early", Settings("Gone"), "dev");
    plugin->KeyDown(kScene, "early", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("early", "showAlert").size(), 1u);

    plugin->WillAppear(kScene, "gone", Settings("Gone"), "dev");  // brings Lumetra's lists
    plugin->WillAppear(kScene, "there", Settings("Intro"), "dev");
    plugin->WillAppear(kOutput, "out", Settings("Backup"), "dev");
    TakeScripts();  // and the lists have come
    plugin->KeyDown(kScene, "gone", {{"state", 0}}, "dev");
    plugin->KeyDown(kScene, "there", {{"state", 0}}, "dev");
    plugin->KeyDown(kOutput, "out", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts().size(), 3u);
    EXPECT_EQ(SentFor("gone", "showAlert").size(), 1u);
    EXPECT_TRUE(SentFor("there", "showAlert").empty());
    EXPECT_EQ(SentFor("out", "showAlert").size(), 1u);

    // Lumetra gains the object: the next list clears the alert.
    lumetra.SetObjects({{"scenes", {"Intro", "Gone"}}});
    plugin->WillAppear(kScene, "gone", Settings("Gone"), "dev");
    Flush();
    plugin->KeyDown(kScene, "gone", {{"state", 0}}, "dev");
    EXPECT_EQ(SentFor("gone", "showAlert").size(), 1u);
}

json DialAppearance(const std::string& name) {
    json payload = Settings(name);
    payload["controller"] = "Encoder";
    payload["coordinates"] = {{"column", 0}, {"row", 0}};
    return payload;
}

// The strips sent to `context`, as "title|value".
std::vector<std::string> Strips(const std::vector<json>& messages) {
    std::vector<std::string> strips;
    for (const json& m : messages) {
        if (m["event"] == "setFeedback") {
            strips.push_back(m["payload"]["title"].get<std::string>() + "|" + m["payload"]["value"].get<std::string>());
        }
    }
    return strips;
}

TEST_F(Plugin, ADialShowsItsStripOnlyWhenItChangesAndNeverGetsStatesOrTitles) {
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    plugin->WillAppear(kScene, "key", Settings("Intro"), "dev");
    ASSERT_TRUE(WaitFor("d", [](const std::vector<json>& m) { return !Strips(m).empty(); }));
    // Several sweeps later the key has had its state once, as it appeared, the dial one strip.
    for (int i = 0; i < 3; ++i) Sweep();
    EXPECT_EQ(SentFor("key", "setState").size(), 1u);
    EXPECT_EQ(Strips(SentFor("d")), Events{"Intro|Off air"});

    ShowLumetra("Intro - Lumetra");
    ASSERT_TRUE(WaitFor("d", [](const std::vector<json>& m) { return Strips(m).size() == 2; }));
    ShowLumetra("");
    ASSERT_TRUE(WaitFor("d", [](const std::vector<json>& m) { return Strips(m).size() == 3; }));
    EXPECT_EQ(Strips(SentFor("d")), (Events{"Intro|Off air", "Intro|On air", "Intro|Lumetra closed"}));
    for (const json& m : SentFor("d")) {
        EXPECT_NE(m["event"], "setState");
        EXPECT_NE(m["event"], "setTitle");
    }
}

TEST_F(Plugin, TurningADialMovesItsBindingThroughLumetrasListAndKeepsIt) {
    lumetra.SetObjects({{"scenes", {"Intro", "Live", "Outro"}}});
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    ASSERT_TRUE(WaitFor("d", [](const std::vector<json>& m) { return !Strips(m).empty(); }));
    const auto turn = [&](int ticks) {
        plugin->DialRotate(kScene, "d", {{"controller", "Encoder"}, {"ticks", ticks}, {"pressed", false}}, "dev");
        Flush();
        return plugin->LookupObjectName(ActionKind::Scene, "d");
    };
    EXPECT_EQ(turn(1), "Live");
    EXPECT_EQ(turn(2), "Intro");  // wraps past the end
    EXPECT_EQ(turn(-1), "Outro");
    EXPECT_EQ(turn(0), "Outro");
    // Each turn shows the new name at once, then stores it as the inspector would.
    std::vector<std::string> turns;
    for (const json& m : SentFor("d")) {
        if (m["event"] == "setSettings") turns.push_back("settings " + m["payload"]["lm_object_name"].get<std::string>());
        if (m["event"] == "setFeedback") turns.push_back("strip " + m["payload"]["title"].get<std::string>());
    }
    EXPECT_EQ(turns, (Events{"strip Intro", "strip Live", "settings Live", "strip Intro", "settings Intro",
                             "strip Outro", "settings Outro"}));
}

TEST_F(Plugin, PushingOrTappingADialActsOnItsObjectLikeAKeyPress) {
    ShowLumetra("Intro - Lumetra [Stream]");
    plugin->WillAppear(kScene, "scene", DialAppearance("Live"), "dev");
    plugin->WillAppear(kOutput, "on", DialAppearance("Stream"), "dev");
    plugin->WillAppear(kOutput, "off", DialAppearance("Record"), "dev");
    plugin->WillAppear(kHotkey, "mute", DialAppearance("Mute"), "dev");
    ASSERT_TRUE(WaitFor("off", [](const std::vector<json>& m) { return !Strips(m).empty(); }));
    ASSERT_TRUE(WaitFor("on", [](const std::vector<json>& m) { return !Strips(m).empty(); }));
    TakeScripts();

    plugin->DialDown(kScene, "scene", json::object(), "dev");
    plugin->DialUp(kScene, "scene", json::object(), "dev");
    plugin->TouchTap(kOutput, "on", {{"tapPos", {10, 20}}, {"hold", false}}, "dev");
    plugin->DialDown(kOutput, "off", json::object(), "dev");
    plugin->DialDown(kHotkey, "mute", json::object(), "dev");
    plugin->DialUp(kHotkey, "mute", json::object(), "dev");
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
    for (const char* context : {"scene", "on", "off", "mute"}) EXPECT_TRUE(SentFor(context, "showAlert").empty());
}

TEST_F(Plugin, WithLumetraClosedADialSaysSoAndItsPushesAndTurnsAlert) {
    plugin->WillAppear(kScene, "d", DialAppearance("Intro"), "dev");
    ShowLumetra("");
    ASSERT_TRUE(WaitFor("d", [](const std::vector<json>& m) {
        const auto strips = Strips(m);
        return !strips.empty() && strips.back() == "Intro|Lumetra closed";
    }));
    TakeScripts();
    plugin->DialDown(kScene, "d", json::object(), "dev");
    plugin->TouchTap(kScene, "d", {{"tapPos", {1, 1}}, {"hold", false}}, "dev");
    plugin->DialRotate(kScene, "d", {{"ticks", 1}, {"pressed", false}}, "dev");
    EXPECT_TRUE(TakeScripts().empty());
    EXPECT_EQ(SentFor("d", "showAlert").size(), 3u);
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Scene, "d"), "Intro");
}

}  // namespace

namespace {

// Settings that arrive for a key or a dial after it went (an inspector still open as the page
// turns, settings in flight) bind nothing, so nothing is ever sent to it again; appearing again,
// it takes them as before.
TEST_F(Plugin, AGoneKeyOrDialTakesNoSettings) {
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
        Sweep();
        EXPECT_EQ(SentFor(context).size(), sentBefore);
        EXPECT_EQ(plugin->LookupObjectName(GetActionKind(c.action), context), "");

        plugin->WillAppear(c.action, context, c.dial ? DialAppearance("Stream") : Settings("Stream"), "dev");
        plugin->DidReceiveSettings(c.action, context, Settings("Record"), "dev");
        EXPECT_EQ(plugin->LookupObjectName(GetActionKind(c.action), context), "Record");
    }
}

// A hotkey held through a key or a dial is let go when that key or dial goes, and when the plugin
// stops (the link has ended); one already released is not released again.
TEST_F(Plugin, HeldHotkeysAreReleasedWhenTheirKeyGoesAndAtTheEnd) {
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

json OutputSettings(const std::string& name, json options) {
    json payload = Settings(name);
    payload["settings"].update(options);
    return payload;
}

// Every key says Lumetra is closed under its name while it is, and shows its name again when it
// returns; nothing of its settings or binding changes for that.
TEST_F(Plugin, KeysSayLumetraIsClosedAndComeBack) {
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    plugin->WillAppear(kHotkey, "h", Settings("Go Live"), "dev");
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    plugin->WillAppear(kHotkey, "unbound", json::object(), "dev");
    ShowLumetra("");
    const std::map<std::string, std::string> closed = {
        {"s", "Intro\nclosed"}, {"h", "Go\nLive\nclosed"}, {"o", "Stream\nclosed"}, {"unbound", "closed"}};
    for (const auto& [context, title] : closed) {
        EXPECT_EQ(SentFor(context, "setTitle").back()["payload"]["title"], title) << context;
    }
    ShowLumetra("Elsewhere - Lumetra");
    const std::map<std::string, std::string> open = {{"s", "Intro"}, {"h", "Go\nLive"}, {"o", "Stream"}, {"unbound", ""}};
    for (const auto& [context, title] : open) {
        EXPECT_EQ(SentFor(context, "setTitle").back()["payload"]["title"], title) << context;
        EXPECT_TRUE(SentFor(context, "setSettings").empty()) << context;
    }
    EXPECT_EQ(plugin->LookupObjectName(ActionKind::Hotkey, "h"), "Go Live");
    // A sweep that finds nothing new sends nothing.
    const auto sent = outbound.Messages().size();
    Sweep();
    EXPECT_EQ(outbound.Messages().size(), sent);
}

TEST_F(Plugin, OutputModesAskForTheSameStateEveryPress) {
    plugin->WillAppear(kOutput, "on", OutputSettings("Stream", {{"lm_output_mode", "on"}}), "dev");
    plugin->WillAppear(kOutput, "off", OutputSettings("Record", {{"lm_output_mode", "off"}}), "dev");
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
    ASSERT_TRUE(WaitFor("on", [](const std::vector<json>& m) {
        return std::any_of(m.begin(), m.end(), [](const json& e) { return e["event"] == "setSettings"; });
    }));
    plugin->PropertyInspectorDidDisappear(kOutput, "on", "dev");
    EXPECT_EQ(SentFor("on", "setSettings").front()["payload"], json({{"lm_object_name", "Main"}, {"lm_output_mode", "on"}}));
    // Lumetra lists both before the dial appears: the list its appearance asks for has both.
    lumetra.SetObjects({{"outputs", {"Main", "Backup"}}});
    plugin->WillAppear(kOutput, "dial", [] {
        json payload = DialAppearance("Main");
        payload["settings"]["lm_show_time"] = true;
        return payload;
    }(), "dev");
    Flush();
    plugin->DialRotate(kOutput, "dial", {{"ticks", 1}}, "dev");
    ASSERT_TRUE(WaitFor("dial", [](const std::vector<json>& m) {
        return std::any_of(m.begin(), m.end(), [](const json& e) { return e["event"] == "setSettings"; });
    }));
    EXPECT_EQ(SentFor("dial", "setSettings").back()["payload"], json({{"lm_object_name", "Backup"}, {"lm_show_time", true}}));
}

// A press that would turn an enabled output off asks again first; only a second press within the
// window sends it, and the key shows its name again after either.
TEST_F(Plugin, TurningAnOutputOffTakesASecondPressWithinTheWindow) {
    Stop();
    Timing timing = TestTiming();
    timing.confirmWindow = 1s;  // long enough for both presses on a loaded machine
    Start(timing);
    ShowLumetra("Elsewhere - Lumetra [Stream]");
    plugin->WillAppear(kOutput, "o", OutputSettings("Stream", {{"lm_confirm_off", true}}), "dev");
    plugin->WillAppear(kOutput, "d", [] {
        json payload = DialAppearance("Stream");
        payload["settings"]["lm_confirm_off"] = true;
        return payload;
    }(), "dev");
    const auto title = [&] { return SentFor("o", "setTitle").back()["payload"]["title"].get<std::string>(); };

    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_TRUE(TakeScripts().empty());
    EXPECT_EQ(title(), "Press\nagain");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|Press again");
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    plugin->DialDown(kOutput, "d", json::object(), "dev");
    EXPECT_EQ(TakeScripts(), (Events{R"(lumetra.set_output("Stream", "false" == "true"))",
                                     R"(lumetra.set_output("Stream", "false" == "true"))"}));
    EXPECT_EQ(title(), "Stream");
    EXPECT_EQ(Strips(SentFor("d")).back(), "Stream|On");

    // Unanswered, the request runs out on its own and the next press asks again.
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_EQ(title(), "Press\nagain");
    EXPECT_TRUE(WaitFor("o", [&](const std::vector<json>&) { return title() == "Stream"; }));
    plugin->KeyDown(kOutput, "o", {{"state", 1}}, "dev");
    EXPECT_TRUE(TakeScripts().empty());
    // Turning on never asks.
    ShowLumetra("Elsewhere - Lumetra");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    EXPECT_EQ(TakeScripts(), Events{R"(lumetra.set_output("Stream", "true" == "true"))"});
}

// With a second of a few milliseconds, a minute on air passes within the test: the key counts up
// one second at a time and shows its name alone once the output is off.
TEST_F(Plugin, TimeOnAirCountsOnTheKeysThatShowIt) {
    Stop();
    Timing timing = TestTiming();
    timing.airSecond = 5ms;
    Start(timing);
    plugin->WillAppear(kOutput, "timed", OutputSettings("Stream", {{"lm_show_time", true}}), "dev");
    plugin->WillAppear(kOutput, "plain", Settings("Stream"), "dev");
    plugin->WillAppear(kOutput, "dial", [] {
        json payload = DialAppearance("Stream");
        payload["settings"]["lm_show_time"] = true;
        return payload;
    }(), "dev");
    ShowLumetra("Elsewhere - Lumetra [Stream]");
    const auto titles = [&] {
        std::vector<std::string> seen;
        for (const json& m : SentFor("timed", "setTitle")) seen.push_back(m["payload"]["title"]);
        return seen;
    };
    // "Stream\nm:ss" as seconds on air.
    const auto seconds = [](const std::string& title) {
        const std::string time = title.substr(title.find('\n') + 1);
        return std::stoi(time.substr(0, time.find(':'))) * 60 + std::stoi(time.substr(time.find(':') + 1));
    };
    // A loaded machine may turn over several of these short seconds at once: past a minute is
    // what counts.
    ASSERT_TRUE(WaitFor("timed", [&](const std::vector<json>&) {
        const auto seen = titles();
        return seen.back().find('\n') != std::string::npos && seconds(seen.back()) >= 65;
    }));
    ShowLumetra("Elsewhere - Lumetra");
    EXPECT_TRUE(WaitFor("timed", [&](const std::vector<json>&) { return titles().back() == "Stream"; }));
    const std::vector<std::string> seen = titles();
    // Each title a later time than the one before, none sent twice, the minute turned over into
    // "m:ss".
    std::vector<std::string> counted(seen.begin() + 2, seen.end() - 1);  // after "Stream" and "Stream\n0:00"
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(seen[1], "Stream\n0:00");
    for (std::size_t i = 1; i < counted.size(); ++i) EXPECT_GT(seconds(counted[i]), seconds(counted[i - 1])) << counted[i];
    for (const std::string& title : counted) {
        EXPECT_TRUE(std::regex_match(title, std::regex("Stream\n[0-9]+:[0-5][0-9]"))) << title;
    }
    EXPECT_EQ(SentFor("plain", "setTitle").size(), 1u);
    EXPECT_GT(Strips(SentFor("dial")).size(), 10u);
    EXPECT_EQ(Strips(SentFor("dial")).back(), "Stream|Off");
    // Off air, the clock sends nothing more.
    const auto sent = outbound.Messages().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(outbound.Messages().size(), sent);
}

// A key shows a tick once Lumetra took its hotkey's press or its output's script for an object it
// has; a refused or unknown one alerts instead, and a release or a dial never ticks.
TEST_F(Plugin, ATakenPressTicksTheKey) {
    plugin->WillAppear(kHotkey, "h", Settings("Mute"), "dev");
    plugin->WillAppear(kOutput, "o", Settings("Stream"), "dev");
    plugin->WillAppear(kScene, "s", Settings("Intro"), "dev");
    plugin->WillAppear(kHotkey, "unknown", Settings("Nope"), "dev");
    plugin->WillAppear(kHotkey, "dial", DialAppearance("Mute"), "dev");
    Flush();
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    plugin->KeyUp(kHotkey, "h", json::object(), "dev");
    plugin->KeyDown(kOutput, "o", {{"state", 0}}, "dev");
    plugin->KeyDown(kScene, "s", {{"state", 0}}, "dev");
    plugin->KeyDown(kHotkey, "unknown", json::object(), "dev");
    plugin->DialDown(kHotkey, "dial", json::object(), "dev");
    Flush();
    EXPECT_EQ(SentFor("h", "showOk").size(), 1u);
    EXPECT_EQ(SentFor("o", "showOk").size(), 1u);
    EXPECT_TRUE(SentFor("s", "showOk").empty());
    EXPECT_TRUE(SentFor("dial", "showOk").empty());
    EXPECT_TRUE(SentFor("unknown", "showOk").empty());
    EXPECT_EQ(SentFor("unknown", "showAlert").size(), 1u);

    desktop.SetCopyDataResult(platform::CopyDataResult::Refused);
    plugin->KeyDown(kHotkey, "h", json::object(), "dev");
    Flush();
    EXPECT_EQ(SentFor("h", "showOk").size(), 1u);
    EXPECT_EQ(SentFor("h", "showAlert").size(), 1u);
}

}  // namespace
