// The real stand-in, headless, over its control channel on a real socket.

#include <gtest/gtest.h>

#include "SimProcess.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Fixture that starts the simulator headless with two scenes, one hotkey and two outputs, of which
// only Main Out is enabled, and connects one control client to it.
class ControlChannel : public testing::Test {
protected:
    // Static so it can run inside a member initialiser before the simulator starts. It returns the
    // path it wrote so that collection can be set from it.
    static std::filesystem::path WriteCollection(const std::filesystem::path& file) {
        TempFolder::Write(file, R"({"scenes":["Intro","Scene 2"],"hotkeys":[{"name":"Mute"}],
                                    "outputs":[{"name":"Main Out","enabled":true},{"name":"Stream"}]})");
        return file;
    }

    // A script file for take_script.
    std::string Script(const std::string& text) {
        // Script files are numbered 1, 2 and so on within each test, in the order Script is
        // called. The failing script's message below depends on that numbering.
        const auto file = folder / ("lmsd" + std::to_string(++scripts) + ".lua");
        TempFolder::Write(file, text);
        return file.string();
    }

    // The members depend on one another in declaration order: folder holds the collection and the
    // log, sim needs the collection, and client needs the running sim. Reordering them would break
    // construction.
    TempFolder folder;
    const std::filesystem::path collection = WriteCollection(folder / "collection.json");
    SimProcess sim{{"--headless", "--collection", collection.string(), "--log", (folder / "sim.log").string()}};
    ControlClient client = sim.Connect();
    int scripts = 0;
};

TEST_F(ControlChannel, RequestsChangeTheModelAndRefusalsChangeNothing) {
    struct Step {
        json request;
        json response;
    };
    // Each step is sent in turn and compared with the whole response. Only the request that
    // carries an id gets it echoed back. Deleting the current Scene 2 makes Intro, the first
    // remaining scene, current, and a renamed output keeps its place and enabled state.
    const Step steps[] = {
        {{{"cmd", "switch_scene"}, {"name", "Scene 2"}, {"id", 1}},
         {{"ok", true}, {"title", "Scene 2 - Lumetra [Main Out]"}, {"id", 1}}},
        {{{"cmd", "set_output"}, {"name", "Stream"}, {"enabled", true}}, {{"ok", true}, {"title", "Scene 2 - Lumetra [Main Out|Stream]"}}},
        {{{"cmd", "set_hotkey"}, {"name", "Mute"}, {"pressed", true}}, {{"ok", true}, {"title", "Scene 2 - Lumetra [Main Out|Stream]"}}},
        {{{"cmd", "rename"}, {"kind", "output"}, {"name", "Main Out"}, {"new_name", "Haupt"}},
         {{"ok", true}, {"title", "Scene 2 - Lumetra [Haupt|Stream]"}}},
        {{{"cmd", "add"}, {"kind", "scene"}, {"name", "Ünd"}}, {{"ok", true}, {"title", "Scene 2 - Lumetra [Haupt|Stream]"}}},
        {{{"cmd", "delete"}, {"kind", "scene"}, {"name", "Scene 2"}}, {{"ok", true}, {"title", "Intro - Lumetra [Haupt|Stream]"}}},
        {{{"cmd", "delete"}, {"kind", "hotkey"}, {"name", "Mute"}}, {{"ok", true}, {"title", "Intro - Lumetra [Haupt|Stream]"}}},
        // Refused: each leaves the state above as it is.
        {{{"cmd", "switch_scene"}, {"name", "Scene 2"}}, {{"ok", false}, {"error", "no scene named \"Scene 2\""}}},
        {{{"cmd", "add"}, {"kind", "output"}, {"name", "Stream"}}, {{"ok", false}, {"error", "the output \"Stream\" exists already"}}},
        {{{"cmd", "add"}, {"kind", "source"}, {"name", "X"}},
         {{"ok", false}, {"error", "unknown kind \"source\" (scene, hotkey or output)"}}},
        {{{"cmd", "set_output"}, {"name", "Stream"}, {"enabled", "no"}}, {{"ok", false}, {"error", "\"enabled\" must be true or false"}}},
        {{{"cmd", "rename"}, {"kind", "scene"}, {"name", "Intro"}}, {{"ok", false}, {"error", "\"new_name\" must be a string"}}},
        {{{"cmd", "set_behaviour"}, {"slow_ms", -1}},
         {{"ok", false}, {"error", "\"slow_ms\" must be a whole number of milliseconds from 0 to 600000"}}},
        {{{"cmd", "set_behaviour"}, {"hang", true}, {"slowness", 1}}, {{"ok", false}, {"error", "unknown behaviour \"slowness\""}}},
        {{{"cmd", "fly"}}, {{"ok", false}, {"error", "unknown command \"fly\""}}},
        {{{"name", "Intro"}}, {{"ok", false}, {"error", "\"cmd\" must be a string"}}},
        {json::array(), {{"ok", false}, {"error", "a request is one JSON object on one line"}}},
    };
    for (const Step& step : steps) EXPECT_EQ(client.Request(step.request), step.response) << step.request;

    // A raw line that is not JSON gets the same refusal as a JSON value that is not an object.
    client.SendLine("{not json");
    EXPECT_EQ(client.ReadResponse(), json({{"ok", false}, {"error", "a request is one JSON object on one line"}}));
    // The state reflects only the accepted steps: Ünd appended, Mute deleted, Haupt renamed in
    // place. None of the refused requests left a trace.
    const json state = client.Request({{"cmd", "get_state"}});
    EXPECT_EQ(state["state"], json::parse(R"({"scenes":["Intro","Ünd"],"current_scene":"Intro","hotkeys":[],
        "outputs":[{"name":"Haupt","enabled":true},{"name":"Stream","enabled":true}]})"));
    EXPECT_EQ(state["title"], "Intro - Lumetra [Haupt|Stream]");
    // The set_behaviour that combined hang with an unknown key was refused as a whole, so hang is
    // still false. The refused slow_ms of -1 left it at 0.
    EXPECT_EQ(state["behaviour"],
              json::parse(R"({"slow_ms":0,"answer_ms":0,"take_scripts":true,"hang":false,"garbage_output":false,"late_output_ms":0})"));
}

TEST_F(ControlChannel, TakeScriptRunsRemovesAndAnswersWithTheTitle) {
    const std::string ok = Script("lumetra.switch_scene('Scene 2') lumetra.set_output('Stream', true)");
    // A taken script runs and its file is removed. The response carries the result and the new
    // title, and the id "a" shows that ids may be strings.
    EXPECT_EQ(client.Request({{"cmd", "take_script"}, {"path", ok}, {"id", "a"}}),
              json({{"ok", true}, {"taken", true}, {"result", "ok"}, {"title", "Scene 2 - Lumetra [Main Out|Stream]"}, {"id", "a"}}));
    EXPECT_FALSE(std::filesystem::exists(ok));

    const std::string failing = Script("lumetra.switch_scene('Intro') os.execute('true')");
    // The title stays at Scene 2: the switch to Intro that came before the error does not show.
    // The message names lmsd2.lua because this is the test's second script.
    EXPECT_EQ(client.Request({{"cmd", "take_script"}, {"path", failing}}),
              json({{"ok", true}, {"taken", true}, {"result", "error"},
                    {"message", "lmsd2.lua:1: attempt to index a nil value (global 'os')"},
                    {"title", "Scene 2 - Lumetra [Main Out|Stream]"}}));
    EXPECT_FALSE(std::filesystem::exists(failing));

    // The log keeps one entry per taken script, in order, with the script's path and text.
    const json log = client.Request({{"cmd", "get_log"}})["log"];
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0]["file"], ok);
    EXPECT_EQ(log[0]["text"], "lumetra.switch_scene('Scene 2') lumetra.set_output('Stream', true)");
    EXPECT_EQ(log[1]["result"], "error");
}

TEST_F(ControlChannel, TakeScriptsOffLeavesTheFileAndSlowDelaysTheAnswer) {
    // With take_scripts off, the script is answered as not taken, it does not run, and its file is
    // left in place.
    client.Request({{"cmd", "set_behaviour"}, {"take_scripts", false}});
    const std::string kept = Script("lumetra.switch_scene('Scene 2')");
    EXPECT_EQ(client.Request({{"cmd", "take_script"}, {"path", kept}}),
              json({{"ok", true}, {"taken", false}, {"title", "Intro - Lumetra [Main Out]"}}));
    EXPECT_TRUE(std::filesystem::exists(kept));

    // The file kept above is offered again. With slow_ms at 300, the answer comes no sooner than
    // 300 ms after the request.
    client.Request({{"cmd", "set_behaviour"}, {"take_scripts", true}, {"slow_ms", 300}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Request({{"cmd", "take_script"}, {"path", kept}})["title"], "Scene 2 - Lumetra [Main Out]");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

// While it hangs, a take_script waits, its client's later requests wait behind it, and other
// clients are served; clearing the switch lets the script run and the answers come in order.
TEST_F(ControlChannel, HangHoldsScriptsWhileOtherClientsAreServed) {
    // A second client is needed because the first will be blocked behind its own take_script.
    ControlClient other = sim.Connect();
    other.Request({{"cmd", "set_behaviour"}, {"hang", true}});
    const std::string script = Script("lumetra.switch_scene('Scene 2')");
    // Both lines are sent without waiting, so the get_state with id 2 queues behind the hanging
    // take_script.
    client.SendLine(json({{"cmd", "take_script"}, {"path", script}, {"id", 1}}).dump());
    client.SendLine(json({{"cmd", "get_state"}, {"id", 2}}).dump());
    // Nothing comes back within 300 ms, not even the get_state, and the script has not been taken.
    EXPECT_FALSE(client.ResponseArrives(300ms));
    EXPECT_TRUE(std::filesystem::exists(script));
    // The other client is still served, and its title shows the script has not run.
    EXPECT_EQ(other.Request({{"cmd", "get_state"}})["title"], "Intro - Lumetra [Main Out]");

    other.Request({{"cmd", "set_behaviour"}, {"hang", false}});
    // Responses arrive in request order: first the script's answer with its new title, then the
    // queued get_state.
    const json first = client.ReadResponse();
    EXPECT_EQ(first["id"], 1);
    EXPECT_EQ(first["title"], "Scene 2 - Lumetra [Main Out]");
    EXPECT_EQ(client.ReadResponse()["id"], 2);
    EXPECT_FALSE(std::filesystem::exists(script));
}

TEST_F(ControlChannel, QuitAnswersAndEndsTheProcess) {
    // A second connection left open does not keep the process from exiting.
    ControlClient other = sim.Connect();
    EXPECT_EQ(client.Request({{"cmd", "quit"}}), json({{"ok", true}}));
    EXPECT_EQ(sim.WaitForExit(10s), 0);
}

TEST(LumetraSimCommandLine, RefusesBadArgumentsAndCollections) {
    TempFolder folder;
    TempFolder::Write(folder / "bad.json", R"({"scenes":[]})");
    // Each argument list is a usage error, which exits with status 2 and prints the usage text on
    // standard error.
    const std::vector<std::string> cases[] = {
        {"--port", "1"}, {"--control-port", "70000"}, {"--collection"}};
    for (const auto& arguments : cases) {
        const SimRun run = RunSimToEnd(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_NE(run.errors.find("usage: lumetra-sim"), std::string::npos) << run.errors;
    }
    // A collection that parses but breaks the model's rules exits with status 1, and the message
    // names the file before the model's own text.
    const SimRun bad = RunSimToEnd({"--headless", "--collection", (folder / "bad.json").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.errors.find("bad.json: collection: there must be at least one scene"), std::string::npos) << bad.errors;
}

}  // namespace
