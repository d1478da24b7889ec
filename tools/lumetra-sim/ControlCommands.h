#pragma once
// The control requests that read or change the stand-in's state, as JSON in and JSON out.

#include <nlohmann/json.hpp>

#include "ScriptEngine.h"

// Answers get_state, get_log, switch_scene, add, rename, delete, set_hotkey, set_output and
// set_behaviour: {"ok":true,...} or {"ok":false,"error":"..."}; a failed request changes
// nothing. Returns null for a command it does not know, so the caller can try its own.
nlohmann::json HandleEngineCommand(ScriptEngine& engine, const nlohmann::json& request);

nlohmann::json ErrorResponse(const std::string& message);
