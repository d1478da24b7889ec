#include "plugin/PressRules.h"

namespace {

PressScript SceneScript(const std::string& name) { return {kSwitchToSceneTemplate, {{"OBJECT_NAME", name}}, false}; }

PressScript HotkeyScript(const std::string& name, bool down, bool tick) {
    return {kActivateHotkeyTemplate, {{"OBJECT_NAME", name}, {"PRESS", down ? "true" : "false"}}, !down, tick};
}

PressScript OutputScript(const std::string& name, bool enable, bool tick) {
    return {kToggleOutputTemplate, {{"OBJECT_NAME", name}, {"ENABLED_STATE", enable ? "true" : "false"}}, false, tick};
}

bool WantedByMode(OutputMode mode, bool toggled) {
    switch (mode) {
        case OutputMode::On: return true;
        case OutputMode::Off: return false;
        case OutputMode::Toggle:
        case OutputMode::None: break;  // a key that only shows never gets this far
    }
    return toggled;
}

// Off air is one press away only for keys that do not ask for a second one. A second press means
// off, whatever the key shows by then: it never turns an output on, and one that went off by
// itself meanwhile is left off.
PressReaction OutputReaction(const std::string& name, bool wanted, const OutputPress& output, bool tick) {
    PressReaction reaction;
    if (output.confirming) {
        reaction.endsRequest = true;
        if (output.enabled) reaction.script = OutputScript(name, false, tick);
    } else if (!wanted && output.enabled && output.options.confirmOff) {
        reaction.askAgain = true;
    } else {
        reaction.script = OutputScript(name, wanted, tick);
    }
    return reaction;
}

// A key that only shows says so, and nothing goes to Lumetra, not even a multi-action's step.
PressReaction ShowOnly() {
    PressReaction reaction;
    reaction.showOnly = true;
    return reaction;
}

PressReaction OutputKeyReaction(const std::string& name, const nlohmann::json& payload, const OutputPress& output) {
    if (output.options.outputMode == OutputMode::None) return ShowOnly();
    if (payload.is_object() && payload.contains("userDesiredState")) {
        PressReaction step;
        step.script = OutputScript(name, payload["userDesiredState"] == 1, true);
        return step;
    }
    return OutputReaction(name, WantedByMode(output.options.outputMode, payload.at("state") == 0), output, true);
}

PressReaction KeyWithoutLumetra(ActionKind kind) {
    PressReaction reaction;
    reaction.alert = true;
    if (kind == ActionKind::Scene || kind == ActionKind::Output || kind == ActionKind::SceneCycle) reaction.state = 0;
    return reaction;
}

}  // namespace

PressReaction KeyDownReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                              const nlohmann::json& payload, const OutputPress& output) {
    if (!lumetraRunning) return KeyWithoutLumetra(kind);
    PressReaction reaction;
    switch (kind) {
        case ActionKind::Scene:
            reaction.script = SceneScript(name);
            reaction.state = 1;
            break;
        case ActionKind::Hotkey: reaction.script = HotkeyScript(name, true, true); break;
        case ActionKind::Output: return OutputKeyReaction(name, payload, output);
        case ActionKind::PreviousScene:
        case ActionKind::SceneCycle:
            // Nothing to switch to: none seen before, or an empty list.
            if (name.empty()) {
                reaction.alert = true;
                break;
            }
            reaction.script = SceneScript(name);
            if (kind == ActionKind::SceneCycle) reaction.state = 1;
            break;
        case ActionKind::Other: break;
    }
    return reaction;
}

PressReaction KeyUpReaction(ActionKind kind, bool lumetraRunning, const std::string& name) {
    if (!lumetraRunning) return KeyWithoutLumetra(kind);
    PressReaction reaction;
    if (kind == ActionKind::Scene || kind == ActionKind::SceneCycle) reaction.state = 1;
    if (kind == ActionKind::Hotkey) reaction.script = HotkeyScript(name, false, false);
    return reaction;
}

PressReaction DialPushReaction(ActionKind kind, bool lumetraRunning, const std::string& name,
                               const StripFeedback* shown, const OutputPress& output) {
    PressReaction reaction;
    if (kind == ActionKind::Other) return reaction;
    if (!lumetraRunning) {
        reaction.alert = true;
        return reaction;
    }
    switch (kind) {
        case ActionKind::Scene: reaction.script = SceneScript(name); break;
        case ActionKind::SceneCycle:
        case ActionKind::PreviousScene:
            if (name.empty()) {
                reaction.alert = true;
            } else {
                reaction.script = SceneScript(name);
            }
            break;
        case ActionKind::Hotkey: reaction.script = HotkeyScript(name, true, false); break;
        // Nothing shown yet: as far as the user knows, the output was off.
        case ActionKind::Output:
            if (output.options.outputMode == OutputMode::None) return ShowOnly();
            return OutputReaction(name, WantedByMode(output.options.outputMode, shown == nullptr || !shown->lit), output,
                                  false);
        case ActionKind::Other: break;
    }
    return reaction;
}

PressReaction DialReleaseReaction(ActionKind kind, bool lumetraRunning, const std::string& name) {
    PressReaction reaction;
    if (kind == ActionKind::Hotkey && lumetraRunning) reaction.script = HotkeyScript(name, false, false);
    return reaction;
}
