#pragma once
// Turning a Lua value into JSON for scripts that answer with JSON text.

#include <nlohmann/json.hpp>

struct lua_State;

// The value at `index`: nil is null, a table with no keys or only the keys 1..n is an array, a
// table with string keys only is an object. Throws std::runtime_error for anything else
// (functions, mixed or non-string keys, NaN and infinities, nesting deeper than 100 levels).
nlohmann::json LuaValueToJson(lua_State* L, int index);
