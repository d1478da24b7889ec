// The plugin's own bridge with its X11 backend against the stand-in's real window: what the
// plugin sees in the title, and its scripts and answers going through the stand-in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "SimProcess.h"
#include "bridge/AppWindow.h"
#include "bridge/LumetraBridge.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "platform/Desktop.h"
#include "platform/ExecutablePath.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Names = std::vector<std::string>;

const json kShippedObjects = {{"scenes", {"Intro", "Scene 2", "Café Talk", "Pause"}},
                              {"hotkeys", {"Mute Mic", "Start Replay", "Marker"}},
                              {"outputs", {"Main Out", "Recording", "Stream"}}};

// Far beyond anything the bridge waits for on its own.
constexpr auto kOutcomeLimit = 30s;

class StandInWindow : public testing::Test {
protected:
    // The bridge's reader runs with its watcher, as the plugin has it do, so that its reads of the
    // title also go through the watcher's vouching.
    StandInWindow() {
        bridge.StartReading([this](LumetraState state) {
            const std::lock_guard<std::mutex> lock(stateMutex);
            latest = std::move(state.app);
        });
    }

    // What the reader finds on a look now, as the plugin's sweep asks for one.
    AppWindowInfo Read() {
        bridge.Look();
        EXPECT_TRUE(bridge.WaitIdle(kOutcomeLimit));
        const std::lock_guard<std::mutex> lock(stateMutex);
        return latest;
    }

    // What the plugin's sweep reads, until it shows `scene` and `outputs`.
    bool TitleShows(const std::string& scene, const Names& outputs) {
        return test_support::WaitUntil(
            [&] {
                const AppWindowInfo info = Read();
                return info.window != 0 && info.sceneName == scene && info.outputNames == outputs;
            },
            10s, 10ms);
    }

    // A press as the plugin makes one: on the window the sweep sees now, made now. Returns once
    // the bridge has said what became of it.
    Delivery Press(const char* templateName, Placeholders values) {
        const auto outcome = std::make_shared<std::promise<Delivery>>();
        std::future<Delivery> delivered = outcome->get_future();
        PressJob press;
        press.templateName = templateName;
        press.values = std::move(values);
        press.window = Read().window;
        press.madeAt = std::chrono::steady_clock::now();
        press.onDone = [outcome](Delivery delivery) { outcome->set_value(delivery); };
        bridge.Press(std::move(press));
        if (delivered.wait_for(kOutcomeLimit) != std::future_status::ready) {
            ADD_FAILURE() << "the press was never answered";
            return Delivery::NotWritten;
        }
        return delivered.get();
    }

    // One object-list exchange as the property inspector's refresh runs it: every answer the
    // bridge gives, once it has nothing left to do. Each is expected with the script taken.
    std::vector<json> RequestObjects() {
        Read();  // the exchange goes to the window the last look found
        bridge.RequestObjectLists("inspector", [this](Delivery delivery, const json& answer) {
            const std::lock_guard<std::mutex> lock(answersMutex);
            deliveries.push_back(delivery);
            answers.push_back(answer);
        });
        EXPECT_TRUE(test_support::WaitUntil([&] { return bridge.Idle(); }, kOutcomeLimit));
        const std::lock_guard<std::mutex> lock(answersMutex);
        EXPECT_EQ(deliveries, std::vector<Delivery>(deliveries.size(), Delivery::Taken));
        deliveries.clear();
        return std::exchange(answers, {});
    }

    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path)) names.push_back(entry.path().filename());
        return names;
    }

    TempFolder temp;
    SimProcess sim{{"--log", (temp.root.parent_path() / ("lumetra-sim-window-" + std::to_string(::getpid()) + ".log")).string()}};
    ControlClient control = sim.Connect();
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const Timing timing{};
    std::mutex answersMutex;
    std::vector<Delivery> deliveries;  // guarded by answersMutex
    std::vector<json> answers;         // guarded by answersMutex
    std::mutex stateMutex;
    AppWindowInfo latest;  // guarded by stateMutex: the reader's last look
    // The templates come from UIX beside this program, as the plugin's do; the temporary files go
    // to a folder of this test's own. Stopped before everything above goes.
    LumetraBridge bridge{*desktop, platform::GetExecutablePath().parent_path(), timing, temp.path};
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
    EXPECT_EQ(Press(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Scene 2"}}), Delivery::Taken);
    EXPECT_EQ(Press(kToggleOutputTemplate, {{"OBJECT_NAME", "Recording"}, {"ENABLED_STATE", "true"}}), Delivery::Taken);
    EXPECT_EQ(Press(kActivateHotkeyTemplate, {{"OBJECT_NAME", "Marker"}, {"PRESS", "true"}}), Delivery::Taken);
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
// queue, unseen by poll, until the sender gave up at its bound (a press's: 3 s).
TEST_F(StandInWindow, RecordsArrivingWhileTheTitleChangesAreTakenAtOnce) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    for (int i = 0; i < 30; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Press(kSwitchToSceneTemplate, {{"OBJECT_NAME", i % 2 == 0 ? "Scene 2" : "Pause"}}), Delivery::Taken)
            << "record " << i;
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

// The answer must be complete before the script file goes, whatever the timing of the poll;
// neither the script nor its answer is left behind.
TEST_F(StandInWindow, ObjectListsArriveWholeEveryTime) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(RequestObjects(), std::vector<json>{kShippedObjects}) << "exchange " << i;
        EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << "exchange " << i;
    }
}

TEST_F(StandInWindow, MisbehaviourShowsAsAMissingAnswer) {
    ASSERT_TRUE(TitleShows("Intro", {"Main Out"}));
    control.Request({{"cmd", "set_behaviour"}, {"late_output_ms", 1000}});
    EXPECT_EQ(RequestObjects(), std::vector<json>{nullptr});
    // The answer comes after the exchange was given up: it is removed, not left behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(test_support::WaitUntil([&] { return TempFiles().empty(); })) << "the late answer is left behind";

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
    EXPECT_EQ(Press(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Pause"}}), Delivery::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, timing.pressBound - 100ms) << "the press's whole bound";
    EXPECT_LE(waited, timing.pressBound + 15s);
    // Removed at once: a Lumetra that recovers can never run it late.
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});

    control.Request({{"cmd", "set_behaviour"}, {"hang", false}});
    EXPECT_EQ(Press(kSwitchToSceneTemplate, {{"OBJECT_NAME", "Scene 2"}}), Delivery::Taken);
    EXPECT_TRUE(TitleShows("Scene 2", {"Main Out"}));
}

TEST_F(StandInWindow, RecordsOfAnotherKindAreIgnored) {
    const AppWindowInfo info = ScanAppWindow(*desktop);
    ASSERT_NE(info.window, 0u);
    const auto script = temp / "other.lua";
    TempFolder::Write(script, "lumetra.switch_scene('Pause')");
    // Taken: the window answers every record, whatever it makes of it.
    EXPECT_EQ(desktop->SendCopyData(info.window, 7, script.string(), 10s), platform::CopyDataResult::Taken);
    EXPECT_EQ(control.Request({{"cmd", "get_log"}})["log"],
              json::parse(R"([{"seq":1,"file":")" + script.string() +
                          R"(","text":"","result":"ignored","message":"record with dwData 7 is not a script"}])"));
    EXPECT_TRUE(std::filesystem::exists(script));
    EXPECT_TRUE(TitleShows("Intro", {"Main Out"}));
}

}  // namespace
