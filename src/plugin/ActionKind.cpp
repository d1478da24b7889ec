/*
 * Maps a Stream Deck action identifier to its ActionKind by exact comparison with the plugin's
 * identifiers.
 */
#include "plugin/ActionKind.h"

ActionKind GetActionKind(const std::string& action) {
    if (action == kSceneAction) return ActionKind::Scene;
    if (action == kHotkeyAction) return ActionKind::Hotkey;
    if (action == kOutputAction) return ActionKind::Output;
    if (action == kPreviousSceneAction) return ActionKind::PreviousScene;
    if (action == kSceneCycleAction) return ActionKind::SceneCycle;
    // Any other identifier.
    return ActionKind::Other;
}
