/*
 * Two readers that never throw on absent or mistyped members. The string reader returns its
 * fallback. The object reader returns false and leaves out untouched, so the caller's default
 * survives.
 */
#include "streamdeck/JsonFields.h"

std::string GetStringField(const nlohmann::json& value, const std::string& name, const std::string& fallback) {
    if (!value.is_object()) return fallback;
    auto it = value.find(name);
    if (it == value.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

bool GetObjectField(const nlohmann::json& value, const std::string& name, nlohmann::json& out) {
    if (!value.is_object()) return false;
    auto it = value.find(name);
    if (it == value.end() || !it->is_object()) return false;
    out = *it;
    return true;
}
