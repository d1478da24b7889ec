/*
 * Tests RunScript, which runs Lua text against a copy of an ObjectModel. It either returns
 * ScriptEffects, holding the changed model and the collected write_file calls, or throws
 * ScriptError. ErrorOf turns a run into its error text or "(ran)", and Encoded returns the text
 * that json_encode produced for an expression. The tests cover the lumetra API and the standard
 * libraries that stay available, the chunk:line error format, removed globals, memory and time
 * limits, fresh globals for each run, and strict JSON encoding.
 */
#include <gtest/gtest.h>

#include "ScriptSandbox.h"

namespace {

using nlohmann::json;

// A new model for each call, starting on "Intro", with one hotkey and one output.
ObjectModel Model() {
    return ObjectModel::FromJson(json::parse(
        R"({"scenes":["Intro","Pause"],"hotkeys":[{"name":"Mute"}],"outputs":[{"name":"Main Out"}]})"));
}

// Only ScriptError is caught; any other exception escapes and fails the test.
std::string ErrorOf(const std::string& script) {
    try {
        RunScript("test.lua", script, Model());
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "(ran)";
}

// What the script hands to write_file, encoded by json_encode.
std::string Encoded(const std::string& expression) {
    const ScriptEffects effects =
        RunScript("test.lua", "lumetra.write_file('/x', lumetra.json_encode(" + expression + "))", Model());
    // at(0) throws when the script made no write, so the test fails instead of reading past the
    // vector.
    return effects.writes.at(0).text;
}

TEST(ScriptSandbox, ApiActsOnTheCopyAndCollectsWrites) {
    const ObjectModel original = Model();
    // The script's changes land in effects.model while `original` keeps showing "Intro - Lumetra";
    // the writes keep their path and text in call order.
    const ScriptEffects effects = RunScript("test.lua", R"(
        lumetra.switch_scene("Pause")
        lumetra.set_hotkey("Mute", true)
        lumetra.set_output("Main Out", true)
        lumetra.write_file("/tmp/a", lumetra.current_scene() .. #lumetra.scenes() .. lumetra.hotkeys()[1] .. lumetra.outputs()[1])
        lumetra.write_file("/tmp/b", string.format("%d", math.floor(2.5)) .. table.concat({"x", "y"}) .. utf8.char(233))
    )", original);
    EXPECT_EQ(effects.model.Title(), "Pause - Lumetra [Main Out]");
    EXPECT_TRUE(effects.model.Hotkeys()[0].pressed);
    EXPECT_EQ(original.Title(), "Intro - Lumetra");
    ASSERT_EQ(effects.writes.size(), 2u);
    EXPECT_EQ(effects.writes[0].path, "/tmp/a");
    // The current scene "Pause", the scene count 2, the first hotkey and the first output are
    // concatenated; Lua tables index from 1.
    EXPECT_EQ(effects.writes[0].text, "Pause2MuteMain Out");
    // math.floor(2.5) is 2, formatted with %d, and utf8.char(233) yields é encoded as UTF-8.
    EXPECT_EQ(effects.writes[1].text, "2xyé");
}

TEST(ScriptSandbox, ErrorsCarryTheChunkLineAndReason) {
    const std::pair<std::string, std::string> cases[] = {
        {"lumetra.switch_scene('Nope')", "test.lua:1: no scene named \"Nope\""},
        {"\nlumetra.set_hotkey('Mute', 'true')", "test.lua:2: bad argument #2 to 'set_hotkey' (boolean expected, got string)"},
        {"lumetra.set_output('Main Out')", "test.lua:1: bad argument #2 to 'set_output' (boolean expected, got no value)"},
        {"lumetra.write_file('relative.json', 'x')", "test.lua:1: write_file: the path must be absolute"},
        {"lumetra.switch_scene(", "test.lua:1: unexpected symbol near <eof>"},
        {"error('boom')", "test.lua:1: boom"},
        {"error({})", "script failed with a non-string error"},
        {std::string("\x1bLua\x54\x00", 6), "attempt to load a binary chunk (mode is 't')"},
    };
    for (const auto& [script, message] : cases) EXPECT_EQ(ErrorOf(script), message) << script;
    // A script may catch our errors like any other.
    EXPECT_EQ(RunScript("t", "if pcall(lumetra.switch_scene, 'Nope') then error('x') end", Model()).model.Title(),
              "Intro - Lumetra");
}

TEST(ScriptSandbox, NothingReachesFilesProcessesOrNewCode) {
    // Each of these globals must be nil inside the script.
    for (const char* name : {"os", "io", "load", "loadfile", "dofile", "require", "package", "debug",
                             "collectgarbage", "print", "warn"}) {
        EXPECT_EQ(ErrorOf(std::string("if ") + name + " ~= nil then error('present') end"), "(ran)") << name;
    }
    // A string of 2^30 bytes cannot be allocated, so the run fails with Lua's own "not enough
    // memory".
    EXPECT_EQ(ErrorOf("string.rep('x', 1 << 30)"), "not enough memory");
    // An endless loop is stopped with "script ran too long" instead of hanging the test.
    EXPECT_EQ(ErrorOf("while true do end"), "script ran too long");
    // Each script starts afresh: globals of an earlier one are gone.
    RunScript("one.lua", "leftover = 1", Model());
    EXPECT_EQ(ErrorOf("if leftover ~= nil then error('leaked') end"), "(ran)");
}

TEST(ScriptSandbox, JsonEncodeWritesStrictJson) {
    const std::pair<const char*, const char*> cases[] = {
        {"{}", "[]"},
        {"{1, 2.5, 'x', true}", R"([1,2.5,"x",true])"},
        {"{b = {c = {}}, a = 'q\"\\\\\\n\\0'}", R"({"a":"q\"\\\n\u0000","b":{"c":[]}})"},
        {"'Café ]] \"); os.exit() --'", R"("Café ]] \"); os.exit() --")"},
        {"nil", "null"},
    };
    for (const auto& [expression, text] : cases) EXPECT_EQ(Encoded(expression), text) << expression;

    // Each refusal raises a located error. Invalid UTF-8, here the single byte 0xFF, surfaces
    // nlohmann's own type_error 316 text.
    const std::pair<const char*, const char*> refused[] = {
        {"{1, nil, 3}", "json_encode: an array has holes"},
        {"{1, a = 2}", "json_encode: a table mixes array and object keys"},
        {"{[true] = 1}", "json_encode: table keys must be strings or the integers 1..n"},
        {"{print = tostring}", "json_encode: cannot encode a function"},
        {"0/0", "json_encode: NaN and infinities have no JSON form"},
        {"'\\255'", "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"},
    };
    for (const auto& [expression, message] : refused) {
        EXPECT_EQ(ErrorOf(std::string("lumetra.json_encode(") + expression + ")"), std::string("test.lua:1: ") + message)
            << expression;
    }
    // A table holding itself is stopped by the nesting limit rather than recursing without end;
    // one message covers both causes.
    EXPECT_EQ(ErrorOf("local t = {} t.t = t lumetra.json_encode(t)"),
              "test.lua:1: json_encode: nested too deeply (or a cycle)");
}

}  // namespace
