// Placeholder filling with Lua string escaping, checked by Lua itself: whatever the two names,
// the filled script, run in an empty environment with no libraries, assigns exactly those bytes
// to exactly the two variables and calls nothing.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge/ScriptTemplate.h"

namespace {

// The hotkey template's shape: both placeholders inside double quotes, each word once more in a
// comment after it, which must stay as it is.
const char* const kTemplate =
    "object = \"OBJECT_NAME\" -- OBJECT_NAME\n"
    "press = \"PRESS\" -- PRESS\n";

int calls = 0;

void CountCalls(lua_State*, lua_Debug*) { ++calls; }

void Require(bool condition) {
    if (!condition) std::abort();
}

// The global `name` of the environment at the top of the stack is the string `expected`.
void RequireGlobal(lua_State* state, const char* name, const std::string& expected) {
    lua_getfield(state, -1, name);
    std::size_t length = 0;
    const char* value = lua_type(state, -1) == LUA_TSTRING ? lua_tolstring(state, -1, &length) : nullptr;
    Require(value != nullptr && std::string(value, length) == expected);
    lua_pop(state, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says where the first name ends.
    const std::size_t split = 1 + std::min<std::size_t>(data[0], size - 1);
    const std::string objectName(reinterpret_cast<const char*>(data) + 1, split - 1);
    const std::string press(reinterpret_cast<const char*>(data) + split, size - split);
    const std::string script = ReplacePlaceholders(kTemplate, {{"OBJECT_NAME", objectName}, {"PRESS", press}});

    lua_State* state = luaL_newstate();
    Require(state != nullptr);
    Require(luaL_loadbufferx(state, script.data(), script.size(), "filled", "t") == LUA_OK);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    Require(lua_setupvalue(state, -3, 1) != nullptr);  // the chunk's _ENV: an empty table
    lua_insert(state, -2);                              // environment below the chunk

    calls = 0;
    lua_sethook(state, CountCalls, LUA_MASKCALL, 0);
    Require(lua_pcall(state, 0, 0, 0) == LUA_OK);
    lua_sethook(state, nullptr, 0, 0);
    Require(calls == 1);  // the chunk itself, nothing inside it

    RequireGlobal(state, "object", objectName);
    RequireGlobal(state, "press", press);
    int globals = 0;
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        ++globals;
        lua_pop(state, 1);
    }
    Require(globals == 2);
    lua_close(state);
    return 0;
}
