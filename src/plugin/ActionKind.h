#pragma once
// The three kinds of key the plugin offers, recognised by their Stream Deck action identifier.

#include <string>

enum class ActionKind { Scene = 0, Hotkey = 1, Output = 2, Other = 3 };

inline constexpr const char* kSceneAction = "com.korvane.lumetra.scene";
inline constexpr const char* kHotkeyAction = "com.korvane.lumetra.hotkey";
inline constexpr const char* kOutputAction = "com.korvane.lumetra.output";

ActionKind GetActionKind(const std::string& action);
