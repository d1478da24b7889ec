#pragma once
// The kinds of key the plugin offers, recognised by their Stream Deck action identifier.

#include <string>

enum class ActionKind { Scene = 0, Hotkey = 1, Output = 2, Other = 3, PreviousScene = 4, SceneCycle = 5 };

inline constexpr const char* kSceneAction = "com.korvane.lumetra.scene";
inline constexpr const char* kHotkeyAction = "com.korvane.lumetra.hotkey";
inline constexpr const char* kOutputAction = "com.korvane.lumetra.output";
inline constexpr const char* kPreviousSceneAction = "com.korvane.lumetra.previousscene";
inline constexpr const char* kSceneCycleAction = "com.korvane.lumetra.scenecycle";

// The kinds of the plugin's own, in the order their keys are shown.
inline constexpr ActionKind kPluginKinds[] = {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output,
                                               ActionKind::PreviousScene, ActionKind::SceneCycle};

// Kinds whose keys switch scenes and are judged on Lumetra's scene list.
inline bool SwitchesScenes(ActionKind kind) {
    return kind == ActionKind::Scene || kind == ActionKind::PreviousScene || kind == ActionKind::SceneCycle;
}

ActionKind GetActionKind(const std::string& action);
