/*
 * Converts a Lua stack value to JSON by recursive descent. Convert dispatches on the Lua type and
 * hands tables to ConvertTable, which first asks IsArray whether the keys form the sequence 1..n.
 * Each nested value adds one to depth, so a table that contains itself ends in the depth error
 * instead of recursing without bound. On a normal return each helper leaves the Lua stack as it
 * found it.
 */
#include "LuaJson.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <lua.hpp>

namespace {

// Convert refuses a depth above this: the value passed in is depth 0 and each table member is one
// deeper.
constexpr int kMaxDepth = 100;

nlohmann::json Convert(lua_State* L, int index, int depth);

// Walks the table's keys once: an array when they are exactly 1..n, else all must be strings.
bool IsArray(lua_State* L, int table) {
    lua_Integer count = 0;
    lua_Integer largest = 0;
    bool onlyPositiveIntegers = true;
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
        // Only the value is popped; lua_next needs the key left on top to find the next key.
        lua_pop(L, 1);
        ++count;
        if (lua_type(L, -1) == LUA_TNUMBER && lua_isinteger(L, -1) && lua_tointeger(L, -1) >= 1) {
            if (lua_tointeger(L, -1) > largest) largest = lua_tointeger(L, -1);
        } else {
            onlyPositiveIntegers = false;
            if (lua_type(L, -1) != LUA_TSTRING) {
                lua_pop(L, 1);
                // The key is popped before throwing so the stack stays balanced; zero, negative
                // integers and non-integer numbers are refused here.
                throw std::runtime_error("json_encode: table keys must be strings or the integers 1..n");
            }
        }
    }
    // Keys {1,2,3} give count 3 and largest 3, an array; keys {1,3} give count 2 and largest 3,
    // holes. An empty table gives 0 and 0, so it is an array.
    if (onlyPositiveIntegers) {
        if (largest == count) return true;
        throw std::runtime_error("json_encode: an array has holes");
    }
    // Keys {1, "x"} end with onlyPositiveIntegers false but largest 1, so the table is refused as
    // mixed.
    if (largest > 0) throw std::runtime_error("json_encode: a table mixes array and object keys");
    return false;
}

nlohmann::json ConvertTable(lua_State* L, int table, int depth) {
    if (!IsArray(L, table)) {
        nlohmann::json object = nlohmann::json::object();
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            std::size_t length = 0;
            const char* key = lua_tolstring(L, -2, &length);  // a string already: no conversion
            // lua_gettop gives the value's absolute index, which stays valid while Convert pushes
            // more.
            object[std::string(key, length)] = Convert(L, lua_gettop(L), depth + 1);
            lua_pop(L, 1);
        }
        return object;
    }
    nlohmann::json array = nlohmann::json::array();
    // IsArray proved the keys are exactly 1..n, so the first nil is at n+1; lua_rawgeti skips any
    // metatable.
    for (lua_Integer i = 1;; ++i) {
        if (lua_rawgeti(L, table, i) == LUA_TNIL) {
            lua_pop(L, 1);
            break;
        }
        array.push_back(Convert(L, lua_gettop(L), depth + 1));
        lua_pop(L, 1);
    }
    return array;
}

nlohmann::json Convert(lua_State* L, int index, int depth) {
    if (depth > kMaxDepth) throw std::runtime_error("json_encode: nested too deeply (or a cycle)");
    // Each level pushes a key and a value, so the stack is grown before recursing further.
    if (!lua_checkstack(L, 4)) throw std::runtime_error("json_encode: out of stack");
    switch (lua_type(L, index)) {
        case LUA_TNIL: return nullptr;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: {
            if (lua_isinteger(L, index)) return lua_tointeger(L, index);
            const double number = lua_tonumber(L, index);
            if (!std::isfinite(number)) throw std::runtime_error("json_encode: NaN and infinities have no JSON form");
            return number;
        }
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return std::string(text, length);
        }
        case LUA_TTABLE: return ConvertTable(L, index, depth);
        default: throw std::runtime_error(std::string("json_encode: cannot encode a ") + luaL_typename(L, index));
    }
}

}  // namespace

// A relative index such as -1 would point elsewhere once the helpers push, so it is made absolute
// first.
nlohmann::json LuaValueToJson(lua_State* L, int index) { return Convert(L, lua_absindex(L, index), 0); }
