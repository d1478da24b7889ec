#pragma once
// Tolerant readers for inbound members: a missing or mistyped member reads as the default.

#include <nlohmann/json.hpp>
#include <string>

std::string GetStringField(const nlohmann::json& value, const std::string& name, const std::string& fallback);
bool GetObjectField(const nlohmann::json& value, const std::string& name, nlohmann::json& out);
