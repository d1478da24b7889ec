// Presses and releases of keys and dials: the rules in PressRules decide on Lumetra's state as the
// loop knows it, this file carries their answer out. Each request to Lumetra is a filled script
// template that the bridge hands over on its own thread; what became of it comes back to the loop.

#include <algorithm>

#include "log/PluginLog.h"
#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/PressRules.h"

namespace {

const char* KindWord(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return "scene";
        case ActionKind::Hotkey: return "hotkey";
        case ActionKind::Output: return "output";
        case ActionKind::PreviousScene: return "previous scene";
        case ActionKind::SceneCycle: return "scene cycle";
        case ActionKind::Other: break;
    }
    return "other";
}

}  // namespace

void LumetraPlugin::ReportPress(ActionKind kind, const std::string& context, const std::string& name,
                                Delivery delivery, bool tick) {
    const std::string key = std::string(KindWord(kind)) + " key \"" + name + "\"";
    if (delivery != Delivery::Taken) {
        plugin_log::Warning(key + ": script not delivered: " + DescribeDelivery(delivery));
        outbound.ShowAlert(context);
        return;
    }
    // A gone key is sent nothing; a tick shows on it only once Lumetra has the object.
    if (!IsMissing(kind, name)) {
        if (tick && IsVisible(kind, context)) outbound.ShowOk(context);
        return;
    }
    // The latest list may be older than the object: judged on a fresh one, which comes after the
    // hand-over. Lumetra runs the script and quietly does nothing: the key is the only place to
    // say so.
    bridge.RequestObjectLists("", [this, kind, context, key, name, tick](Delivery, const nlohmann::json& answer) {
        OnLoop([this, kind, context, key, name, tick, answer] {
            const std::optional<std::vector<std::string>> fresh = ListInAnswer(kind, answer);
            const bool missing = fresh ? std::find(fresh->begin(), fresh->end(), name) == fresh->end()
                                       : IsMissing(kind, name);
            if (!missing) {
                if (tick && IsVisible(kind, context)) outbound.ShowOk(context);
                return;
            }
            plugin_log::Warning(key + ": Lumetra has no " + (SwitchesScenes(kind) ? "scene" : KindWord(kind)) +
                                " of that name");
            outbound.ShowAlert(context);
        });
    });
}

void LumetraPlugin::ShowPressedState(ActionKind kind, const std::string& context, int state) {
    if (ActionRegistry* registry = RegistryFor(kind)) {
        const auto face = registry->keyFaces.find(context);
        if (face != registry->keyFaces.end()) face->second.state = state;
    }
    outbound.SetState(state, context);
    // Shown before Lumetra has acted on the press: a look soon after sets it right if Lumetra
    // never does.
    pressShown = true;
    const EventLoop::Clock::time_point due = loop.Now() + timing.pressCheck;
    if (pressCheckAt && *pressCheckAt <= due) return;
    pressCheckAt = due;
    pressCheckTimer->RunAt(due, [this] {
        pressCheckAt.reset();
        pressShown = true;
        bridge.Look();
    });
}

void LumetraPlugin::SetAsking(const std::string& context, const std::string& name, bool asking) {
    if (asking) {
        outputRegistry.secondPresses[context] = {name, loop.Now() + timing.confirmWindow};
    } else if (outputRegistry.secondPresses.erase(context) == 0) {
        return;
    }
    Show(ActionKind::Output, context);
    ScheduleAirClock();  // it ends the request on time
}

OutputPress LumetraPlugin::OutputPressFor(const std::string& context, const std::string& name) const {
    OutputPress press;
    press.enabled = KeyStateFor(ActionKind::Output, name, lumetra.app) == 1;
    const auto options = outputRegistry.options.find(context);
    if (options != outputRegistry.options.end()) press.options = options->second;
    press.confirming = outputRegistry.PendingSecondPress(context, name, loop.Now()) != nullptr;
    return press;
}

std::string LumetraPlugin::TargetOf(ActionKind kind, const std::string& context) const {
    if (!lumetra.Running()) return "";
    switch (kind) {
        case ActionKind::PreviousScene: return previousScene;
        case ActionKind::SceneCycle: {
            const std::string picked = LookupObjectName(kind, context);
            if (!picked.empty() && sceneCycleRegistry.dialStrips.count(context) != 0) return picked;
            return NextInCycle(OptionsOf(kind, context).sceneList, lumetra.app.sceneName);
        }
        default: return LookupObjectName(kind, context);
    }
}

KeyOptions LumetraPlugin::OptionsOf(ActionKind kind, const std::string& context) const {
    const ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return {};
    const auto options = registry->options.find(context);
    return options == registry->options.end() ? KeyOptions{} : options->second;
}

void LumetraPlugin::ShowOnlyNotice(const std::string& context) {
    outputRegistry.showOnlyUntil[context] = loop.Now() + timing.showOnlyNotice;
    Show(ActionKind::Output, context);
    ScheduleAirClock();  // it ends the notice on time
}

void LumetraPlugin::CarryOut(ActionKind kind, const std::string& context, const std::string& name,
                             const PressReaction& reaction) {
    // What the key shows at once goes first; what becomes of the script follows when the bridge
    // has handed it over.
    if (reaction.alert) outbound.ShowAlert(context);
    if (reaction.showOnly) ShowOnlyNotice(context);
    if (reaction.state) ShowPressedState(kind, context, *reaction.state);
    if (kind == ActionKind::Output && (reaction.askAgain || reaction.endsRequest || reaction.script)) {
        SetAsking(context, name, reaction.askAgain);
    }
    if (!reaction.script) return;
    PressJob press;
    press.templateName = reaction.script->templateName;
    press.values = reaction.script->values;
    press.window = lumetra.app.window;
    press.onDone = [this, kind, context, name, script = *reaction.script](Delivery delivery) {
        if (script.alertOnlyWhenLost && delivery == Delivery::Taken) return;
        OnLoop([this, kind, context, name, delivery, tick = script.tickWhenTaken] {
            ReportPress(kind, context, name, delivery, tick);
        });
    };
    bridge.Press(std::move(press));
}

void LumetraPlugin::NoteHotkey(const std::string& context, const std::string& name, bool pressed) {
    if (pressed && lumetra.Running()) {
        heldHotkeys[context] = name;
    } else {
        heldHotkeys.erase(context);
    }
}

void LumetraPlugin::ReleaseHeldHotkey(const std::string& context, std::chrono::milliseconds bound) {
    const auto held = heldHotkeys.find(context);
    if (held == heldHotkeys.end()) return;
    const std::string name = held->second;
    heldHotkeys.erase(held);
    if (!lumetra.Running()) return;  // a Lumetra that has gone holds nothing
    const PressReaction release = DialReleaseReaction(ActionKind::Hotkey, true, name);
    PressJob press;
    press.templateName = release.script->templateName;
    press.values = release.script->values;
    press.window = lumetra.app.window;
    press.bound = bound;
    // The key is gone or the link is ending: only the log can hear of a lost release.
    press.onDone = [name](Delivery delivery) {
        if (delivery != Delivery::Taken) {
            plugin_log::Warning("hotkey \"" + name + "\" not released: " + DescribeDelivery(delivery));
        }
    };
    bridge.Press(std::move(press));
}

void LumetraPlugin::KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string&) {
    const ActionKind kind = GetActionKind(action);
    const std::string name = TargetOf(kind, context);
    const OutputPress output = kind == ActionKind::Output ? OutputPressFor(context, name) : OutputPress{};
    CarryOut(kind, context, name, KeyDownReaction(kind, lumetra.Running(), name, payload, output));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, name, true);
}

void LumetraPlugin::KeyUp(const std::string& action, const std::string& context, const nlohmann::json&,
                          const std::string&) {
    const ActionKind kind = GetActionKind(action);
    const std::string name = TargetOf(kind, context);
    CarryOut(kind, context, name, KeyUpReaction(kind, lumetra.Running(), name));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, name, false);
}

void LumetraPlugin::PushDial(ActionKind kind, const std::string& context) {
    const std::string name = TargetOf(kind, context);
    std::optional<StripFeedback> shown;
    if (const ActionRegistry* registry = RegistryFor(kind)) {
        const auto strip = registry->dialStrips.find(context);
        if (strip != registry->dialStrips.end()) shown = strip->second;
    }
    const OutputPress output = kind == ActionKind::Output ? OutputPressFor(context, name) : OutputPress{};
    CarryOut(kind, context, name, DialPushReaction(kind, lumetra.Running(), name, shown ? &*shown : nullptr, output));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, name, true);
}

void LumetraPlugin::ReleaseDial(ActionKind kind, const std::string& context) {
    const std::string name = TargetOf(kind, context);
    CarryOut(kind, context, name, DialReleaseReaction(kind, lumetra.Running(), name));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, name, false);
}
