// Presses and releases of keys and dials: the rules in PressRules decide on what Lumetra's title
// last said, this file carries their answer out. Each request to Lumetra is a filled script
// template that the bridge hands over on its own thread; the key hears of a failure afterwards.

#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/PressRules.h"

namespace {

const char* KindWord(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return "scene";
        case ActionKind::Hotkey: return "hotkey";
        case ActionKind::Output: return "output";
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
    const auto showTick = [this, kind, context, tick] {
        if (tick && IsVisible(kind, context)) outbound.ShowOk(context);
    };
    if (!latestObjectLists.IsMissing(kind, name)) {
        showTick();
        return;
    }
    // The latest list may be older than the object: judged on a fresh one, which comes after the
    // hand-over. Lumetra runs the script and quietly does nothing: the key is the only place to
    // say so.
    bridge.RequestObjectLists("", [this, kind, context, key, name, showTick](Delivery, const nlohmann::json& answer) {
        RememberObjectLists(answer);
        if (!latestObjectLists.IsMissing(kind, name)) {
            showTick();
            return;
        }
        plugin_log::Warning(key + ": Lumetra has no " + KindWord(kind) + " of that name");
        outbound.ShowAlert(context);
    });
}

void LumetraPlugin::ShowPressedState(ActionKind kind, const std::string& context, int state) {
    if (ActionRegistry* registry = RegistryFor(kind)) {
        std::lock_guard<std::mutex> lock(registry->mutex);
        const auto face = registry->keyFaces.find(context);
        if (face != registry->keyFaces.end()) face->second.state = state;
    }
    // Shown before Lumetra has acted on the press: a sweep soon after sets it right if Lumetra
    // never does.
    pressedSinceSweep = true;
    periodicTimer->WakeWithin(timing.pressCheck);
    outbound.SetState(state, context);
}

void LumetraPlugin::SetAsking(const std::string& context, bool asking) {
    {
        std::lock_guard<std::mutex> lock(outputRegistry.mutex);
        const auto now = ActionRegistry::Clock::now();
        if (asking) {
            outputRegistry.askingUntil[context] = now + timing.confirmWindow;
        } else if (outputRegistry.askingUntil.erase(context) == 0) {
            return;
        }
        ShowLocked(outputRegistry, ActionKind::Output, context, now);
    }
    if (asking) airClock.Wake();  // it ends the request on time
}

OutputPress LumetraPlugin::OutputPressFor(const std::string& context, const PressSnapshot& snapshot) {
    OutputPress press;
    press.enabled = KeyStateFor(ActionKind::Output, snapshot.name, snapshot.state) == 1;
    std::lock_guard<std::mutex> lock(outputRegistry.mutex);
    const auto options = outputRegistry.options.find(context);
    if (options != outputRegistry.options.end()) press.options = options->second;
    press.confirming = outputRegistry.AsksAgain(context, ActionRegistry::Clock::now());
    return press;
}

void LumetraPlugin::CarryOut(ActionKind kind, const std::string& context, const PressSnapshot& snapshot,
                             const PressReaction& reaction) {
    // What the key shows at once goes first; what becomes of the script follows when the bridge
    // has handed it over.
    if (reaction.alert) outbound.ShowAlert(context);
    if (reaction.state) ShowPressedState(kind, context, *reaction.state);
    if (kind == ActionKind::Output && (reaction.askAgain || reaction.script)) SetAsking(context, reaction.askAgain);
    if (reaction.script) {
        PressJob press;
        press.templateName = reaction.script->templateName;
        press.values = reaction.script->values;
        press.window = snapshot.state.window;
        press.madeAt = LumetraBridge::Clock::now();
        press.onDone = [this, kind, context, name = snapshot.name, script = *reaction.script](Delivery delivery) {
            if (!script.alertOnlyWhenLost || delivery != Delivery::Taken) {
                ReportPress(kind, context, name, delivery, script.tickWhenTaken);
            }
        };
        bridge.Press(std::move(press));
    }
}

LumetraPlugin::PressSnapshot LumetraPlugin::SnapshotFor(ActionKind kind, const std::string& context) {
    PressSnapshot snapshot{ReadWithListedNames(bridge.LatestState()), false, ""};
    snapshot.running = snapshot.state.window != 0;
    if (snapshot.running) snapshot.name = LookupObjectName(kind, context);
    return snapshot;
}

void LumetraPlugin::NoteHotkey(const std::string& context, const PressSnapshot& snapshot, bool pressed) {
    const std::lock_guard<std::mutex> lock(heldMutex);
    if (pressed && snapshot.running) {
        heldHotkeys[context] = snapshot.name;
    } else {
        heldHotkeys.erase(context);
    }
}

void LumetraPlugin::ReleaseHeldHotkey(const std::string& context, std::chrono::milliseconds bound) {
    std::string name;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        const auto held = heldHotkeys.find(context);
        if (held == heldHotkeys.end()) return;
        name = held->second;
        heldHotkeys.erase(held);
    }
    const PressReaction release = DialReleaseReaction(ActionKind::Hotkey, true, name);
    PressJob press;
    press.templateName = release.script->templateName;
    press.values = release.script->values;
    press.window = bridge.LatestState().window;
    if (press.window == 0) return;  // a Lumetra that has gone holds nothing
    press.madeAt = LumetraBridge::Clock::now();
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
    const PressSnapshot now = SnapshotFor(kind, context);
    const OutputPress output = kind == ActionKind::Output ? OutputPressFor(context, now) : OutputPress{};
    CarryOut(kind, context, now, KeyDownReaction(kind, now.running, now.name, payload, output));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, now, true);
}

void LumetraPlugin::KeyUp(const std::string& action, const std::string& context, const nlohmann::json&,
                          const std::string&) {
    const ActionKind kind = GetActionKind(action);
    const PressSnapshot now = SnapshotFor(kind, context);
    CarryOut(kind, context, now, KeyUpReaction(kind, now.running, now.name));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, now, false);
}

void LumetraPlugin::PushDial(ActionKind kind, const std::string& context) {
    const PressSnapshot now = SnapshotFor(kind, context);
    std::optional<StripFeedback> shown;
    if (ActionRegistry* registry = RegistryFor(kind)) {
        std::lock_guard<std::mutex> lock(registry->mutex);
        const auto strip = registry->dialStrips.find(context);
        if (strip != registry->dialStrips.end()) shown = strip->second;
    }
    const OutputPress output = kind == ActionKind::Output ? OutputPressFor(context, now) : OutputPress{};
    CarryOut(kind, context, now, DialPushReaction(kind, now.running, now.name, shown ? &*shown : nullptr, output));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, now, true);
}

void LumetraPlugin::ReleaseDial(ActionKind kind, const std::string& context) {
    const PressSnapshot now = SnapshotFor(kind, context);
    CarryOut(kind, context, now, DialReleaseReaction(kind, now.running, now.name));
    if (kind == ActionKind::Hotkey) NoteHotkey(context, now, false);
}
