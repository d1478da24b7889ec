#include "plugin/PressRules.h"

namespace {

PressScript SceneScript(const std::string& name) { return {kSwitchToSceneTemplate, {{"OBJECT_NAME", name}}, false}; }

PressScript HotkeyScript(const std::string& name, bool down) {
    return {kActivateHotkeyTemplate, {{"OBJECT_NAME", name}, {"PRESS", down ? "true" : "false"}}, !down};
}

PressScript OutputScript(const std::string& name, bool enable) {
    return {kToggleOutputTemplate, {{"OBJECT_NAME", name}, {"ENABLED_STATE", enable ? "true" : "false"}}, false};
}

bool OutputWanted(const nlohmann::json& payload) {
    if (payload.is_object() && payload.contains("userDesiredState")) return payload["userDesiredState"] == 1;
    return payload.at("state") == 0;
}

PressReaction KeyWithoutLumetra(ActionKind kind) {
    PressReaction reaction;
    reaction.alert = true;
    if (kind == ActionKind::Scene || kind == ActionKind::Output) reaction.state = 0;
    return reaction;
}

}  // namespace

PressReaction KeyDownReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                              const nlohmann::json& payload) {
    if (!lumetraRunning) return KeyWithoutLumetra(kind);
    PressReaction reaction;
    switch (kind) {
        case ActionKind::Scene:
            reaction.script = SceneScript(name);
            reaction.state = 1;
            break;
        case ActionKind::Hotkey: reaction.script = HotkeyScript(name, true); break;
        case ActionKind::Output: reaction.script = OutputScript(name, OutputWanted(payload)); break;
        case ActionKind::Other: break;
    }
    return reaction;
}

PressReaction KeyUpReaction(ActionKind kind, bool lumetraRunning, const std::string& name) {
    if (!lumetraRunning) return KeyWithoutLumetra(kind);
    PressReaction reaction;
    if (kind == ActionKind::Scene) reaction.state = 1;
    if (kind == ActionKind::Hotkey) reaction.script = HotkeyScript(name, false);
    return reaction;
}

PressReaction DialPushReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                               const StripFeedback* shown) {
    PressReaction reaction;
    if (kind == ActionKind::Other) return reaction;
    if (!lumetraRunning) {
        reaction.alert = true;
        return reaction;
    }
    switch (kind) {
        case ActionKind::Scene: reaction.script = SceneScript(name); break;
        case ActionKind::Hotkey: reaction.script = HotkeyScript(name, true); break;
        // Nothing shown yet: as far as the user knows, the output was off.
        case ActionKind::Output: reaction.script = OutputScript(name, shown == nullptr || !shown->lit); break;
        case ActionKind::Other: break;
    }
    return reaction;
}

PressReaction DialReleaseReaction(ActionKind kind, bool lumetraRunning, const std::string& name) {
    PressReaction reaction;
    if (kind == ActionKind::Hotkey && lumetraRunning) reaction.script = HotkeyScript(name, false);
    return reaction;
}
