#include "plugin/ActionKind.h"

ActionKind GetActionKind(const std::string& action) {
    if (action == kSceneAction) return ActionKind::Scene;
    if (action == kHotkeyAction) return ActionKind::Hotkey;
    if (action == kOutputAction) return ActionKind::Output;
    return ActionKind::Other;
}
