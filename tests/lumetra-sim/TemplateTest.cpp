// The bundle's four templates, filled by the plugin's own placeholder code and run by the
// stand-in's engine: whatever a name holds, the script acts on exactly that name.

#include <gtest/gtest.h>

#include "ScriptEngine.h"
#include "support/TempFolder.h"
#include "bridge/ScriptTemplate.h"

namespace {

using nlohmann::json;

// Each name must reach the model as a literal name. The set mixes quotes, backslashes, line
// breaks, Lua long brackets and comments, code fragments, printf specifiers, non-ASCII text, an
// embedded NUL (hence the explicit length 11) and the placeholder words themselves.
const std::string kHostileNames[] = {
    "He said \"hi\"",
    "back\\slash\\",
    "\\\"",
    "line\nbreak\r\n",
    "]] [[x]] --[[",
    "\"); os.execute(\"touch /tmp/owned\") --",
    "x\"); lumetra.switch_scene(\"Intro\") --",
    "'single' %s %d",
    "Café Ünïcode 🎬",
    std::string("nul\0byte\x01\x7f\t", 11),
    "OBJECT_NAME PRESS ENABLED_STATE OUTPUT_FILE",
};

// Reads the template from the folder given at build time as LUMETRA_UIX_DIR.
std::string Template(const char* fileName) { return TempFolder::Read(std::filesystem::path(LUMETRA_UIX_DIR) / fileName); }

class Templates : public testing::Test {
protected:
    // Runs the filled template as the stand-in takes an announced file and returns the log entry.
    ScriptLogEntry Run(ScriptEngine& engine, const std::string& script) {
        // The same file name on every call; Run checks that TakeScript removed it.
        const auto file = folder / "lmsd42.lua";
        TempFolder::Write(file, script);
        ScriptLogEntry entry = engine.TakeScript(file.string(), ScriptEngine::Clock::now());
        EXPECT_FALSE(std::filesystem::exists(file));
        return entry;
    }

    static ObjectModel ModelWith(const std::string& name) {
        // The tested name sits beside "Decoy" and "Intro", and the current scene is "Decoy". A
        // switch to the wrong scene, or a change to the wrong hotkey or output, therefore shows up
        // as a model mismatch.
        json collection = {{"scenes", {"Intro", "Decoy", name}},
                           {"current_scene", "Decoy"},
                           {"hotkeys", {{{"name", "Mute"}}, {{"name", name}}}},
                           {"outputs", {{{"name", "Main Out"}}, {{"name", name}}}}};
        return ObjectModel::FromJson(collection);
    }

    TempFolder folder;
    TextLog log{(folder / "sim.log").string()};
};

TEST_F(Templates, SwitchToSceneSwitchesToExactlyThatScene) {
    for (const std::string& name : kHostileNames) {
        ScriptEngine engine(ModelWith(name), log);
        // The expected model is a copy with the same change applied directly. Comparing the whole
        // JSON catches any other side effect.
        ObjectModel expected = engine.Model();
        expected.SwitchScene(name);
        const ScriptLogEntry entry =
            Run(engine, ReplacePlaceholders(Template(kSwitchToSceneTemplate), {{"OBJECT_NAME", name}}));
        EXPECT_EQ(entry.result, "ok") << entry.message;
        EXPECT_EQ(engine.Model().ToJson(), expected.ToJson()) << name;
    }
    // One name tries to run os.execute creating /tmp/owned; that file must not exist after any
    // run.
    EXPECT_FALSE(std::filesystem::exists("/tmp/owned"));
}

TEST_F(Templates, ActivateHotkeyPressesAndReleasesExactlyThatHotkey) {
    for (const std::string& name : kHostileNames) {
        ScriptEngine engine(ModelWith(name), log);
        ObjectModel expected = engine.Model();
        // A press and then a release on the same engine; `expected` follows both steps.
        for (const bool press : {true, false}) {
            expected.SetHotkey(name, press);
            const ScriptLogEntry entry = Run(engine, ReplacePlaceholders(Template(kActivateHotkeyTemplate),
                                                                         {{"OBJECT_NAME", name}, {"PRESS", press ? "true" : "false"}}));
            EXPECT_EQ(entry.result, "ok") << entry.message;
            EXPECT_EQ(engine.Model().ToJson(), expected.ToJson()) << name << " press " << press;
        }
    }
}

TEST_F(Templates, ToggleOutputSetsExactlyThatOutput) {
    for (const std::string& name : kHostileNames) {
        ScriptEngine engine(ModelWith(name), log);
        ObjectModel expected = engine.Model();
        for (const bool enable : {true, false}) {
            expected.SetOutput(name, enable);
            const ScriptLogEntry entry =
                Run(engine, ReplacePlaceholders(Template(kToggleOutputTemplate),
                                                {{"OBJECT_NAME", name}, {"ENABLED_STATE", enable ? "true" : "false"}}));
            EXPECT_EQ(entry.result, "ok") << entry.message;
            EXPECT_EQ(engine.Model().ToJson(), expected.ToJson()) << name << " enable " << enable;
        }
    }
}

TEST_F(Templates, GetObjectsAnswersWithEveryNameIntact) {
    // A temporary folder whose path itself needs escaping, as a user's name may.
    TempFolder outputs("out \"dir\" é\\");
    json collection = {{"scenes", json::array()}, {"hotkeys", json::array()}, {"outputs", json::array()}};
    for (const std::string& name : kHostileNames) {
        collection["scenes"].push_back(name);
        collection["hotkeys"].push_back({{"name", name}});
        // Every output is enabled, so all the names are expected in the output list.
        collection["outputs"].push_back({{"name", name}, {"enabled", true}});
    }
    ScriptEngine engine(ObjectModel::FromJson(collection), log);
    const std::string outputFile = (outputs / "lmsd43.lua").string();

    const ScriptLogEntry entry =
        Run(engine, ReplacePlaceholders(Template(kGetObjectsTemplate), {{"OUTPUT_FILE", outputFile}}));
    ASSERT_EQ(entry.result, "ok") << entry.message;
    // Each list must equal kHostileNames in order, with the NUL byte kept.
    const json names(std::vector<std::string>(std::begin(kHostileNames), std::end(kHostileNames)));
    EXPECT_EQ(json::parse(TempFolder::Read(outputFile)), json({{"scenes", names}, {"hotkeys", names}, {"outputs", names}}));
}

TEST_F(Templates, GetObjectsWritesEmptyListsAsArrays) {
    // The empty hotkeys and outputs must come back as [] rather than {}.
    ScriptEngine engine(ObjectModel::FromJson(json::parse(R"({"scenes":["Solo"],"hotkeys":[],"outputs":[]})")), log);
    const std::string outputFile = (folder / "lmsd43.lua").string();
    Run(engine, ReplacePlaceholders(Template(kGetObjectsTemplate), {{"OUTPUT_FILE", outputFile}}));
    EXPECT_EQ(json::parse(TempFolder::Read(outputFile)), json::parse(R"({"scenes":["Solo"],"hotkeys":[],"outputs":[]})"));
}

}  // namespace
