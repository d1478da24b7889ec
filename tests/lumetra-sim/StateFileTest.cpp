// The stand-in keeps its model across a quit and a start when given a state file, as Lumetra
// keeps its collection across a restart.

#include <gtest/gtest.h>

#include "SimProcess.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The first run changes the model over the control channel and quits. The state file must then
// match the changed model, and a second start with the same --collection must resume from the
// state file instead.
TEST(LumetraSimState, AQuitSavesTheModelAndTheNextStartResumesItInPlaceOfTheCollection) {
    TempFolder folder;
    const auto collection = folder / "collection.json";
    TempFolder::Write(collection, R"({"scenes":["Intro","Scene 2"],"hotkeys":[],"outputs":[{"name":"Stream"}]})");
    const auto state = (folder / "state.json").string();
    const std::vector<std::string> arguments = {"--headless", "--collection", collection.string(), "--state", state};
    {
        SimProcess sim(arguments);
        ControlClient client = sim.Connect();
        EXPECT_EQ(client.Request({{"cmd", "rename"}, {"kind", "scene"}, {"name", "Scene 2"}, {"new_name", "Interview"}})["ok"], true);
        EXPECT_EQ(client.Request({{"cmd", "switch_scene"}, {"name", "Interview"}})["ok"], true);
        EXPECT_EQ(client.Request({{"cmd", "set_output"}, {"name", "Stream"}, {"enabled", true}})["ok"], true);
        // Changes alone do not write the state; it appears only after the quit.
        EXPECT_FALSE(std::filesystem::exists(state)) << "saved on quit, not before";
        client.Request({{"cmd", "quit"}});
        // Status 0 shows a clean quit; WaitForExit also reaps the child, so the destructor signals
        // nothing.
        ASSERT_EQ(sim.WaitForExit(10s), 0);
    }
    // The saved form adds current_scene and each output's enabled flag, which the collection file
    // lacked.
    const json saved = {{"scenes", {"Intro", "Interview"}},
                        {"current_scene", "Interview"},
                        {"hotkeys", json::array()},
                        {"outputs", {{{"name", "Stream"}, {"enabled", true}}}}};
    EXPECT_EQ(json::parse(TempFolder::Read(state)), saved);
    // No ".part" file remains beside the saved state.
    EXPECT_FALSE(std::filesystem::exists(state + ".part"));

    // The collection is unchanged and ignored while the state file exists.
    SimProcess again(arguments);
    ControlClient client = again.Connect();
    const json answer = client.Request({{"cmd", "get_state"}});
    EXPECT_EQ(answer["state"], saved);
    // Enabled outputs are listed in brackets after the scene name.
    EXPECT_EQ(answer["title"], "Interview - Lumetra [Stream]");
}

TEST(LumetraSimState, AStateFileThatIsNotACollectionIsRefusedByName) {
    TempFolder folder;
    // "B" is not among the scenes, so the start fails with status 1 and stderr names the file.
    TempFolder::Write(folder / "state.json", R"({"scenes":["A"],"current_scene":"B"})");
    const SimRun run = RunSimToEnd({"--headless", "--state", (folder / "state.json").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("state.json"), std::string::npos) << run.errors;
}

}  // namespace
