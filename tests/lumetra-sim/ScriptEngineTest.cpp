/*
 * Tests how ScriptEngine takes script files. Each TakeScript call reads a file, runs it against
 * the engine's model, removes the file and appends a ScriptLogEntry. The Engine fixture builds a
 * model with two scenes and one output, plus a TextLog, all in a fresh TempFolder. Take writes the
 * script text over the same file each time before handing it over. The tests check four things: a
 * failed script leaves the model and the output file untouched, every announcement is logged with
 * its text, and the garbageOutput and lateOutputMs settings change only the written files.
 */
#include <gtest/gtest.h>

#include "ScriptEngine.h"
#include "support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = ScriptEngine::Clock;

class Engine : public testing::Test {
protected:
    // Writes the text over scriptFile and hands it over with `now`, so the late-write test can fix
    // the time base; returns the entry logged for this take.
    ScriptLogEntry Take(const std::string& script, Clock::time_point now = Clock::now()) {
        TempFolder::Write(scriptFile, script);
        return engine.TakeScript(scriptFile.string(), now);
    }

    TempFolder folder;
    TextLog log{(folder / "sim.log").string()};
    // The model starts on "Intro" with no output enabled, so Title() reads "Intro - Lumetra" until
    // a script's effects are kept.
    ScriptEngine engine{ObjectModel::FromJson(json::parse(
                            R"({"scenes":["Intro","Pause"],"hotkeys":[],"outputs":[{"name":"Main Out"}]})")),
                        log};
    const std::filesystem::path scriptFile = folder / "lmsd7.lua";
    // The path the scripts write to; the failure cases assert that it never appears.
    const std::string output = (folder / "lmsd8.lua").string();
};

TEST_F(Engine, AFailedScriptChangesNothingAndIsStillRemoved) {
    // Each case changes the model or writes a file before failing: a Lua error, an unknown scene,
    // and a write into a folder that does not exist. Only a prefix of each message is compared.
    const std::pair<std::string, std::string> cases[] = {
        {"lumetra.switch_scene('Pause') lumetra.write_file(OUT, 'x') error('boom')", "lmsd7.lua:1: boom"},
        {"lumetra.set_output('Main Out', true) lumetra.switch_scene('Nope')", "lmsd7.lua:1: no scene named \"Nope\""},
        {"lumetra.switch_scene('Pause') lumetra.write_file(OUT, 'x') lumetra.write_file(OUT .. '/missing/x', 'y')",
         "cannot create " + output + "/missing/x.part"},
    };
    for (const auto& [script, message] : cases) {
        // OUT is prepended as a Lua local holding the output path, so every case's write_file goes
        // there.
        const ScriptLogEntry entry = Take("local OUT = '" + output + "' " + script);
        EXPECT_EQ(entry.result, "error");
        EXPECT_EQ(entry.message.substr(0, message.size()), message);
        // The switch_scene or set_output that ran before the failure is discarded with the rest of
        // the script.
        EXPECT_EQ(engine.Model().Title(), "Intro - Lumetra");
        // The first write_file call in each case was accepted, yet no file exists: a failing
        // script's writes do not reach disk.
        EXPECT_FALSE(std::filesystem::exists(output)) << script;
        EXPECT_FALSE(std::filesystem::exists(scriptFile));
    }
    // Beyond the log, no file remains, not even a ".part" from the failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 1) << "only the log is left";
}

TEST_F(Engine, LogsEveryAnnouncementWithItsText) {
    Take("lumetra.switch_scene('Pause')");
    // A file that does not exist is logged with empty text and "cannot read the script file".
    engine.TakeScript((folder / "gone.lua").string(), Clock::now());
    std::filesystem::create_directory(folder / "folder.lua");
    // A directory with a .lua name gives the same error, and the directory is not removed.
    engine.TakeScript((folder / "folder.lua").string(), Clock::now());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.lua"));
    // A record whose dwData is not a script's is logged as ignored with the number in its message;
    // RecordNotTaken logs a file that is left in place.
    engine.RecordIgnored(7, "/tmp/x.lua");
    engine.RecordNotTaken("/tmp/y.lua");
    json log = json::array();
    for (const ScriptLogEntry& entry : engine.Log()) log.push_back(LogEntryToJson(entry));
    // seq counts from 1 across every kind of entry, in the order of the calls above.
    const json expected = {
        {{"seq", 1}, {"file", scriptFile.string()}, {"text", "lumetra.switch_scene('Pause')"}, {"result", "ok"}},
        {{"seq", 2}, {"file", (folder / "gone.lua").string()}, {"text", ""}, {"result", "error"},
         {"message", "cannot read the script file"}},
        {{"seq", 3}, {"file", (folder / "folder.lua").string()}, {"text", ""}, {"result", "error"},
         {"message", "cannot read the script file"}},
        {{"seq", 4}, {"file", "/tmp/x.lua"}, {"text", ""}, {"result", "ignored"},
         {"message", "record with dwData 7 is not a script"}},
        {{"seq", 5}, {"file", "/tmp/y.lua"}, {"text", ""}, {"result", "not_taken"}},
    };
    EXPECT_EQ(log, expected);
    const std::string text = TempFolder::Read(folder / "sim.log");
    // Only the tail " script <path> ok" of the text log line is searched for.
    EXPECT_NE(text.find(" script " + scriptFile.string() + " ok\n"), std::string::npos) << text;
}

TEST_F(Engine, GarbageOutputIsNeverValidJson) {
    // garbageOutput keeps the result "ok" but spoils the written text; parse with allow_exceptions
    // false returns a discarded value instead of throwing.
    engine.Settings().garbageOutput = true;
    EXPECT_EQ(Take("lumetra.write_file('" + output + "', lumetra.json_encode({scenes = lumetra.scenes()}))").result, "ok");
    const std::string text = TempFolder::Read(output);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(json::parse(text, nullptr, false).is_discarded()) << text;
}

TEST_F(Engine, LateOutputAppearsOnlyAfterTheScriptFileHasGone) {
    // The delay applies only to files: the script file is gone and the scene switched at once,
    // while the write is due at now + 200 ms.
    engine.Settings().lateOutputMs = 200;
    const Clock::time_point now = Clock::now();
    EXPECT_EQ(Take("lumetra.switch_scene('Pause') lumetra.write_file('" + output + "', '[1]')", now).result, "ok");
    EXPECT_FALSE(std::filesystem::exists(scriptFile));
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(engine.Model().CurrentScene(), "Pause");  // only the files wait
    ASSERT_EQ(engine.NextLateWrite(), now + 200ms);
    // At now + 199 ms the write is not yet due; at exactly now + 200 ms it is written, and nothing
    // stays queued after that.
    engine.WriteLateFiles(now + 199ms);
    EXPECT_FALSE(std::filesystem::exists(output));
    engine.WriteLateFiles(now + 200ms);
    EXPECT_EQ(TempFolder::Read(output), "[1]");
    EXPECT_FALSE(engine.NextLateWrite());
}

}  // namespace
