/*
 * Runs one script in a new Lua state whose allocator, instruction hook and API functions all share
 * a single Run record on RunScript's stack. RunScript creates the state with Allocate charging
 * every block to that record, then calls RunProtected under lua_pcall. RunProtected opens a
 * reduced library set, publishes the lumetra table, loads the text chunk and starts the hook
 * before calling it. The API functions act only on the Run's copy of the model and its list of
 * requested writes. RunScript returns those only when the whole call succeeded, and turns any Lua
 * error into a ScriptError.
 */
#include "ScriptSandbox.h"

#include <cstdlib>
#include <memory>

#include <lua.hpp>

#include "LuaJson.h"
#include "WineDrives.h"

// Built against the C++ flavour of Lua, whose errors are exceptions: the C++ objects of the API
// functions below are destroyed properly when a Lua error leaves them.

namespace {

constexpr std::size_t kMemoryLimit = 64u << 20;
constexpr int kHookInterval = 10000;
constexpr long kInstructionLimit = 10'000'000;

// Shared state of one run: the allocator reaches it through its user data, the hook through
// lua_getallocf, and the API functions through their first upvalue. The string pointers refer to
// RunScript's arguments, which outlive the state.
struct Run {
    const std::string* chunkName;
    const std::string* script;
    ScriptEffects effects;
    std::size_t memoryUsed = 0;
    long instructions = 0;
};

// Lua's allocator contract: a zero newSize frees, and anything else allocates or resizes. Only
// growth is checked against the limit, so shrinking always proceeds. With 63 MiB in use, growing a
// 1 MiB block to 3 MiB would reach 65 MiB, so nullptr is returned and Lua raises a memory error. A
// failed realloc leaves the count unchanged, because the old block is still held.
void* Allocate(void* userData, void* block, std::size_t oldSize, std::size_t newSize) {
    Run& run = *static_cast<Run*>(userData);
    const std::size_t held = block != nullptr ? oldSize : 0;  // without a block, oldSize is a type tag
    if (newSize == 0) {
        std::free(block);
        run.memoryUsed -= held;
        return nullptr;
    }
    if (newSize > held && run.memoryUsed + (newSize - held) > kMemoryLimit) return nullptr;
    void* resized = std::realloc(block, newSize);
    if (resized != nullptr) run.memoryUsed = run.memoryUsed - held + newSize;
    return resized;
}

// The light userdata that OpenLumetraApi sets as upvalue 1 for every function in the lumetra
// table.
Run& RunOf(lua_State* L) { return *static_cast<Run*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Called every kHookInterval instructions and charged that many each time, so the limit is checked
// in steps of 10,000: the 1,001st call brings the count to 10,010,000 and raises the error.
void CountInstructions(lua_State* L, lua_Debug*) {
    void* userData = nullptr;
    lua_getallocf(L, &userData);
    Run& run = *static_cast<Run*>(userData);
    run.instructions += kHookInterval;
    if (run.instructions > kInstructionLimit) luaL_error(L, "script ran too long");
}

std::string StringArgument(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, index, &length);
    return std::string(text, length);
}

bool BooleanArgument(lua_State* L, int index) {
    luaL_checktype(L, index, LUA_TBOOLEAN);
    return lua_toboolean(L, index) != 0;
}

// Builds a sequence with keys 1..n in the vector's order; an empty vector gives an empty table.
void PushNames(lua_State* L, const std::vector<std::string>& names) {
    lua_createtable(L, static_cast<int>(names.size()), 0);
    lua_Integer i = 0;
    for (const std::string& name : names) {
        lua_pushlstring(L, name.data(), name.size());
        lua_rawseti(L, -2, ++i);
    }
}

int SwitchScene(lua_State* L, Run& run) {
    run.effects.model.SwitchScene(StringArgument(L, 1));
    return 0;
}

int SetHotkey(lua_State* L, Run& run) {
    run.effects.model.SetHotkey(StringArgument(L, 1), BooleanArgument(L, 2));
    return 0;
}

int SetOutput(lua_State* L, Run& run) {
    run.effects.model.SetOutput(StringArgument(L, 1), BooleanArgument(L, 2));
    return 0;
}

int Scenes(lua_State* L, Run& run) {
    PushNames(L, run.effects.model.Names(ObjectKind::Scene));
    return 1;
}

int Hotkeys(lua_State* L, Run& run) {
    PushNames(L, run.effects.model.Names(ObjectKind::Hotkey));
    return 1;
}

int Outputs(lua_State* L, Run& run) {
    PushNames(L, run.effects.model.Names(ObjectKind::Output));
    return 1;
}

int CurrentScene(lua_State* L, Run& run) {
    const std::string& name = run.effects.model.CurrentScene();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int WriteFile(lua_State* L, Run& run) {
    // The Wine translation runs before the absolute-path check, so a drive path such as "C:/x"
    // passes only once it has been mapped under a folder starting with '/'. The write is only
    // recorded in the effects, not performed here.
    std::string path = NativePath(StringArgument(L, 1));
    std::string text = StringArgument(L, 2);
    if (path.empty() || path.front() != '/') return luaL_error(L, "write_file: the path must be absolute");
    run.effects.writes.push_back({std::move(path), std::move(text)});
    return 0;
}

int JsonEncode(lua_State* L, Run&) {
    luaL_checkany(L, 1);
    const std::string text = LuaValueToJson(L, 1).dump();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Our failures become Lua errors, so a script can pcall an API function like any other.
template <int (*Body)(lua_State*, Run&)>
int Api(lua_State* L) {
    // luaL_error raises instead of returning, and the message goes through "%s" so that a '%' in
    // the exception text is not read as a format.
    try {
        return Body(L, RunOf(L));
    } catch (const std::exception& error) {
        return luaL_error(L, "%s", error.what());
    }
}

void OpenLibrary(lua_State* L, const char* name, lua_CFunction open) {
    luaL_requiref(L, name, open, 1);
    lua_pop(L, 1);
}

// Base functions, string, table, math and utf8; nothing that reaches files, processes or loads code.
void OpenRestrictedLibraries(lua_State* L) {
    OpenLibrary(L, LUA_GNAME, luaopen_base);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_UTF8LIBNAME, luaopen_utf8);
    // Removing these after opening base leaves no way to load further chunks or files, to steer
    // the collector, or to print.
    for (const char* name : {"dofile", "loadfile", "load", "collectgarbage", "print", "warn"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
}

void OpenLumetraApi(lua_State* L, Run& run) {
    const luaL_Reg functions[] = {
        {"switch_scene", Api<SwitchScene>},
        {"set_hotkey", Api<SetHotkey>},
        {"set_output", Api<SetOutput>},
        {"scenes", Api<Scenes>},
        {"hotkeys", Api<Hotkeys>},
        {"outputs", Api<Outputs>},
        {"current_scene", Api<CurrentScene>},
        {"write_file", Api<WriteFile>},
        {"json_encode", Api<JsonEncode>},
        {nullptr, nullptr},
    };
    // The size hint leaves out the terminating {nullptr, nullptr} entry.
    lua_createtable(L, 0, static_cast<int>(std::size(functions)) - 1);
    lua_pushlightuserdata(L, &run);
    // The one value above the table, the Run pointer, becomes the first upvalue of each function
    // and is popped.
    luaL_setfuncs(L, functions, 1);
    lua_setglobal(L, "lumetra");
}

// Everything that can raise a Lua error runs here, under lua_pcall.
int RunProtected(lua_State* L) {
    Run& run = *static_cast<Run*>(lua_touserdata(L, 1));
    OpenRestrictedLibraries(L);
    OpenLumetraApi(L, run);
    // A leading '=' makes Lua show the name as given in error messages instead of quoting it as
    // source.
    const std::string chunkName = "=" + *run.chunkName;
    // Mode "t" refuses precompiled bytecode; a load failure's message is raised as the call's
    // error.
    if (luaL_loadbufferx(L, run.script->data(), run.script->size(), chunkName.c_str(), "t") != LUA_OK) {
        return lua_error(L);
    }
    // The hook is set only after loading, so library setup and compilation do not count toward the
    // instruction limit.
    lua_sethook(L, CountInstructions, LUA_MASKCOUNT, kHookInterval);
    lua_call(L, 0, 0);
    return 0;
}

}  // namespace

ScriptEffects RunScript(const std::string& chunkName, const std::string& script, const ObjectModel& model) {
    // The model is copied into the effects, so the caller's model is untouched when the script
    // fails.
    Run run{&chunkName, &script, ScriptEffects{model, {}}};
    // run is declared before state, so it is destroyed after lua_close, which still frees through
    // Allocate and updates run.
    std::unique_ptr<lua_State, decltype(&lua_close)> state(lua_newstate(Allocate, &run), lua_close);
    lua_State* L = state.get();
    if (L == nullptr) throw ScriptError("cannot create a Lua state");
    lua_pushcfunction(L, RunProtected);
    lua_pushlightuserdata(L, &run);
    // The Run pointer is RunProtected's only argument; on failure the error value is left on top
    // of the stack.
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        const char* message = lua_tostring(L, -1);
        // An error value that is neither a string nor a number, such as a table, makes
        // lua_tostring return null.
        throw ScriptError(message != nullptr ? message : "script failed with a non-string error");
    }
    return std::move(run.effects);
}
