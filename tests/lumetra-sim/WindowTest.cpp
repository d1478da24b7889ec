// The plugin's own bridge with its X11 backend against the stand-in's real window: what the
// plugin sees in the title, and its scripts and answers going through the stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "SimProcess.h"
#include "bridge/AppWindow.h"
#include "bridge/BridgeState.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptOutput.h"
#include "bridge/ScriptTemplate.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Names = std::vector<std::string>;

const json kShippedObjects = {{"scenes", {"Intro", "Scene 2", "Café Talk", "Pause"}},
                              {"hotkeys", {"Mute Mic", "Start Replay", "Marker"}},
                              {"outputs", {"Main Out", "Recording", "Stream"}}};

class StandInWindow : public testing::Test {
protected:
    // The plugin's temporary files go to a folder of this test's own.
    StandInWindow() { GetBridgeState().UseTempFolder(temp.path); }
    ~StandInWindow() override { GetBridgeState().UseTempFolder({}); }

    bool TitleShows(const std::string& scene, const Names& outputs) {
        return test_support::WaitUntil(
            [&] {
                const AppWindowInfo info = ScanAppWindow();
                return info.window != 0 && info.sceneName == scene && info.outputNames == outputs;
            },
            10s, 10ms);
    }

    static std::string Filled(const char* templateName, const Placeholders& values) {
        return ReplacePlaceholders(LoadScriptTemplate(TemplatePath(templateName)), values);
    }

    // One object-list exchange as the property inspector's refresh runs it.
    std::vector<json> RequestObjects() {
        std::string script = LoadScriptTemplate(TemplatePath(kGetObjectsTemplate));
        outputFile = PrepareOutputFile(script, "OUTPUT_FILE");
        std::vector<json> results;
        RunScriptForOutput(script, outputFile, [&](const json& result) { results.push_back(result); });
        return results;
    }

    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path)) names.push_back(entry.path().filename());
        return names;
    }

    TempFolder temp;
    SimProcess sim{{"--log", (temp.root.parent_path() / ("lumetra-sim-window-" + std::to_string(::getpid()) + ".log")).string()}};
    ControlClient control = sim.Connect();
    std::filesystem::path outputFile;
};

TEST_F(StandInWindow, TitleShowsTheModelAndFollowsItsChanges) {
    EXPECT_TRUE(TitleShows("Intro", {"Main Out"}));
    control.Request({{"cmd", "switch_scene"}, {"name", "Café Talk"}});
    control.Request({{"cmd", "set_output"}, {"name", "Stream"}, {"enabled", true}});
    EXPECT_TRUE(TitleShows("Café Talk", {"Main Out", "Stream"}));
    control.Request({{"cmd", "set_output"}, {"name", "Main Out"}, {"enabled", false}});
    control.Request({{"cmd", "set_output"}, {"name", "Stream"}, {"enabled", false}});
    EXPECT_TRUE(TitleShows("Café Talk", {}));
}

TEST_F(StandInWindow, PluginScriptsDriveIt) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    SendScript(Filled(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Scene 2"}}));
    SendScript(Filled(kToggleOutputTemplate, {{"OBJECT_NAME", "Recording"}, {"ENABLED_STATE", "true"}}));
    SendScript(Filled(kActivateHotkeyTemplate, {{"OBJECT_NAME", "Marker"}, {"PRESS", "true"}}));
    EXPECT_TRUE(TitleShows("Scene 2", {"Main Out", "Recording"}));
    EXPECT_TRUE(test_support::WaitUntil(
        [&] {
            return control.Request({{"cmd", "get_state"}})["state"]["hotkeys"][2]["pressed"] == true;
        },
        10s, 10ms));
    EXPECT_TRUE(test_support::WaitUntil([&] { return TempFiles().empty(); }));

    const json log = control.Request({{"cmd", "get_log"}})["log"];
    ASSERT_EQ(log.size(), 3u);
    for (const json& entry : log) EXPECT_EQ(entry["result"], "ok") << entry;
}

// Regression: a record that the X connection read while the title was being set stayed in its
// queue, unseen by poll, until the sender gave up after its 3 s bound.
TEST_F(StandInWindow, RecordsArrivingWhileTheTitleChangesAreTakenAtOnce) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    for (int i = 0; i < 30; ++i) {
        const auto start = std::chrono::steady_clock::now();
        SendScript(Filled(kSwitchToSceneTemplate, {{"OBJECT_NAME", i % 2 == 0 ? "Scene 2" : "Pause"}}));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "record " << i;
    }
    // Records are acknowledged when queued and run right after, so the last ones may still be running.
    EXPECT_TRUE(test_support::WaitUntil(
        [&] {
            return control.Request({{"cmd", "get_log"}})["log"].size() == 30u;
        },
        10s, 10ms));
    EXPECT_TRUE(TitleShows("Pause", {"Main Out"}));
}

// The answer must be complete before the script file goes, whatever the timing of the poll.
TEST_F(StandInWindow, ObjectListsArriveWholeEveryTime) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(RequestObjects(), std::vector<json>{kShippedObjects}) << "exchange " << i;
        EXPECT_FALSE(std::filesystem::exists(outputFile));
    }
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(StandInWindow, MisbehaviourShowsAsAMissingAnswer) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    control.Request({{"cmd", "set_behaviour"}, {"late_output_ms", 1000}});
    EXPECT_EQ(RequestObjects(), std::vector<json>{nullptr});
    EXPECT_TRUE(test_support::WaitUntil([&] { return std::filesystem::exists(outputFile); }))
        << "the late answer still comes";

    control.Request({{"cmd", "set_behaviour"}, {"late_output_ms", 0}, {"garbage_output", true}});
    EXPECT_EQ(RequestObjects(), std::vector<json>{nullptr});

    control.Request({{"cmd", "set_behaviour"}, {"garbage_output", false}, {"take_scripts", false}});
    EXPECT_EQ(RequestObjects(), std::vector<json>{nullptr});
    const json last = control.Request({{"cmd", "get_log"}})["log"].back();
    EXPECT_EQ(last["result"], "not_taken");
    EXPECT_TRUE(std::filesystem::exists(last["file"].get<std::string>()));

    control.Request({{"cmd", "set_behaviour"}, {"take_scripts", true}});
    EXPECT_EQ(RequestObjects(), std::vector<json>{kShippedObjects});
}

TEST_F(StandInWindow, HangingMakesTheSenderGiveUp) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    control.Request({{"cmd", "set_behaviour"}, {"hang", true}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendScript(Filled(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Pause"}})), Delivery::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 2s);
    EXPECT_LE(waited, 20s);
    // Removed at once: a Lumetra that recovers can never run it late.
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});

    control.Request({{"cmd", "set_behaviour"}, {"hang", false}});
    EXPECT_EQ(SendScript(Filled(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Scene 2"}})), Delivery::Taken);
    EXPECT_TRUE(TitleShows("Scene 2", {"Main Out"}));
}

TEST_F(StandInWindow, RecordsOfAnotherKindAreIgnored) {
    const AppWindowInfo info = ScanAppWindow();
    ASSERT_NE(info.window, 0u);
    const auto script = temp / "other.lua";
    TempFolder::Write(script, "lumetra.switch_scene('Pause')");
    // Taken: the window answers every record, whatever it makes of it.
    EXPECT_EQ(platform::SendCopyData(info.window, 7, script.string()), platform::CopyDataResult::Taken);
    EXPECT_EQ(control.Request({{"cmd", "get_log"}})["log"],
              json::parse(R"([{"seq":1,"file":")" + script.string() +
                          R"(","text":"","result":"ignored","message":"record with dwData 7 is not a script"}])"));
    EXPECT_TRUE(std::filesystem::exists(script));
    EXPECT_TRUE(TitleShows("Intro", {"Main Out"}));
}

}  // namespace
