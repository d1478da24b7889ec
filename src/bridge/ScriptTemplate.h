#pragma once
// The Lua script templates of the UIX folder and how their placeholders are filled.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kSwitchToSceneTemplate = "switch_to_scene.lua";
inline constexpr const char* kActivateHotkeyTemplate = "activate_hotkey.lua";
inline constexpr const char* kToggleOutputTemplate = "toggle_output.lua";
inline constexpr const char* kGetObjectsTemplate = "get_objects.lua";

// The whole template UIX/<file name> in the plugin's folder, or "" when the file is missing or
// unreadable.
std::string LoadScriptTemplate(const std::filesystem::path& pluginFolder, const char* fileName);

// The value written so that, between double quotes, Lua reads back exactly these bytes: quotes,
// backslashes and every control byte are escaped, UTF-8 bytes kept.
std::string EscapeLuaString(const std::string& value);

using Placeholders = std::vector<std::pair<std::string, std::string>>;

// Replaces the first occurrence of each token in `script` by its escaped value, all in one pass
// over the template: an inserted value is never searched for later tokens.
std::string ReplacePlaceholders(const std::string& script, const Placeholders& values);
