#include "plugin/LumetraPlugin.h"

#include "log/PluginLog.h"
#include "plugin/KeyTitle.h"

LumetraPlugin::LumetraPlugin(LumetraBridge& bridge, StreamDeckOutbound& outbound, EventLoop& loop,
                             DeckWords deckWords, const Timing& timing)
    : bridge(bridge),
      outbound(outbound),
      loop(loop),
      deckWords(std::move(deckWords)),
      timing(timing),
      sweepTimer(loop.NewTimer()),
      pressCheckTimer(loop.NewTimer()),
      refreshTimer(loop.NewTimer()),
      listTimer(loop.NewTimer()),
      airTimer(loop.NewTimer()) {
    // The first look before any event can come: a press decides on what the title last said, and
    // a key that appears is shown it, so neither must find nothing read yet.
    lumetra = bridge.StartReading([this](LumetraState state) {
        OnLoop([this, state = std::move(state)]() mutable { OnLumetraState(std::move(state)); });
    });
    shownVersion = lumetra.version;
    FollowOnAir();
    // Found now: its lists are asked for at once, as for a window that appears later.
    if (lumetra.Running()) RefreshObjectLists();
    ScheduleSweep();
    refreshTimer->RunAt(loop.Now() + timing.stateRefresh, [this] { RefreshStates(); });
    listTimer->RunAt(loop.Now() + timing.listRefresh, [this] { RefreshListsWhileShown(); });
}

LumetraPlugin::~LumetraPlugin() { Stop(); }

void LumetraPlugin::Stop() {
    if (stopped) return;
    stopped = true;
    sweepTimer->Cancel();
    pressCheckTimer->Cancel();
    refreshTimer->Cancel();
    listTimer->Cancel();
    airTimer->Cancel();
    inspectors.clear();
    // Nothing may stay pressed in Lumetra once the link has ended; the releases go out before the
    // bridge stops, and the end waits for them no longer than their bound.
    std::vector<std::string> held;
    for (const auto& entry : heldHotkeys) held.push_back(entry.first);
    for (const std::string& context : held) ReleaseHeldHotkey(context, timing.endRelease);
    if (!held.empty()) bridge.FinishPresses(timing.endRelease);
    bridge.Stop();
}

void LumetraPlugin::OnLoop(std::function<void()> task) {
    loop.Post([this, task = std::move(task)] {
        // A task posted before the plugin stopped finds nothing to do.
        if (!stopped) task();
    });
}

ActionRegistry* LumetraPlugin::RegistryFor(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return &sceneRegistry;
        case ActionKind::Hotkey: return &hotkeyRegistry;
        case ActionKind::Output: return &outputRegistry;
        case ActionKind::PreviousScene: return &previousSceneRegistry;
        case ActionKind::SceneCycle: return &sceneCycleRegistry;
        case ActionKind::Other: break;
    }
    return nullptr;
}

const ActionRegistry* LumetraPlugin::RegistryFor(ActionKind kind) const {
    return const_cast<LumetraPlugin*>(this)->RegistryFor(kind);
}

bool LumetraPlugin::IsVisible(ActionKind kind, const std::string& context) const {
    const ActionRegistry* registry = RegistryFor(kind);
    return registry == nullptr || registry->visibleContexts.count(context) != 0;
}

bool LumetraPlugin::AnyVisible() const {
    for (const ActionKind kind : kPluginKinds) {
        if (!RegistryFor(kind)->visibleContexts.empty()) return true;
    }
    return false;
}

void LumetraPlugin::SetVisible(ActionKind kind, const std::string& context, bool visible, bool dial) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    registry->dialStrips.erase(context);
    registry->keyFaces.erase(context);
    registry->secondPresses.erase(context);
    registry->showOnlyUntil.erase(context);
    if (visible) {
        registry->visibleContexts.insert(context);
        registry->goneContexts.erase(context);
        if (dial) {
            registry->dialStrips.emplace(context, std::nullopt);
        } else {
            registry->keyFaces.emplace(context, KeyFace{});
        }
    } else {
        registry->visibleContexts.erase(context);
        registry->objectNames.erase(context);
        registry->settings.erase(context);
        registry->options.erase(context);
        registry->goneContexts.emplace(context, false);
    }
}

bool LumetraPlugin::AcceptsBinding(ActionKind kind, const std::string& context) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return true;
    const auto gone = registry->goneContexts.find(context);
    if (gone == registry->goneContexts.end()) return true;
    // An inspector still open while the page turned, or settings in flight: binding the gone key
    // would have the sweep talk to it for the rest of the run.
    if (!gone->second) {
        gone->second = true;
        plugin_log::Info("settings for a key that is gone ignored (" + context + ")");
    }
    return false;
}

std::string LumetraPlugin::LookupObjectName(ActionKind kind, const std::string& context) const {
    const ActionRegistry* registry = RegistryFor(kind);
    return registry == nullptr ? std::string() : registry->NameOf(context);
}

void LumetraPlugin::StoreObjectName(ActionKind kind, const std::string& context, const std::string& name,
                                    bool updateTitle, const nlohmann::json* settings) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    registry->objectNames.erase(context);
    if (!name.empty()) registry->objectNames[context] = name;
    // A request for a second press was for the output bound then.
    const auto pending = registry->secondPresses.find(context);
    if (pending != registry->secondPresses.end() && pending->second.output != name) registry->secondPresses.erase(pending);
    const auto face = registry->keyFaces.find(context);
    if (face != registry->keyFaces.end()) {
        if (updateTitle) {
            // Every binding sends the title, changed or not: the user may have typed over it.
            face->second.nameTitle = FormatKeyTitle(name);
            face->second.title.reset();
        }
        ShowKey(kind, context);
    } else if (updateTitle && registry->dialStrips.count(context) == 0) {
        // Not shown on a device (a multi-action's step): the title as it is.
        outbound.SetTitle(FormatKeyTitle(name), context);
    }
    if (settings != nullptr) outbound.SetSettings(*settings, context);
    ShowStrip(kind, context);
    // A key bound anew may count time on air, or no longer.
    if (kind == ActionKind::Output) ScheduleAirClock();
}

std::string LumetraPlugin::NameIn(const nlohmann::json& settings) {
    // A name of another type (an older inspector's, a hand-edited profile's) binds nothing, and
    // the key is still shown at once.
    const auto name = settings.find("lm_object_name");
    return name != settings.end() && name->is_string() ? name->get<std::string>() : std::string();
}

bool LumetraPlugin::KeepSettings(ActionKind kind, const std::string& context, const nlohmann::json& settings) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr || !settings.is_object()) return false;
    if (registry->visibleContexts.count(context) == 0) return false;
    registry->settings[context] = settings;
    const KeyOptions options = KeyOptionsFrom(settings);
    const auto kept = registry->options.find(context);
    if (kept == registry->options.end()) {
        // The first settings of a key that appears: its binding shows it.
        registry->options.emplace(context, options);
        return options.showTime;
    }
    if (kept->second == options) return false;
    kept->second = options;
    Show(kind, context);
    return true;
}

nlohmann::json LumetraPlugin::SettingsWithName(ActionRegistry& registry, const std::string& context,
                                               const std::string& name) {
    nlohmann::json& settings = registry.settings[context];
    if (!settings.is_object()) settings = nlohmann::json::object();
    settings["lm_object_name"] = name;
    return settings;
}

void LumetraPlugin::WillAppear(const std::string& action, const std::string& context, const nlohmann::json& payload,
                               const std::string& deviceID) {
    const ActionKind kind = GetActionKind(action);
    const bool dial = payload.is_object() && payload.contains("controller") && payload["controller"] == "Encoder";
    SetVisible(kind, context, true, dial);
    DidReceiveSettings(action, context, payload, deviceID);
    // What Lumetra's title last said: the key or dial need not wait for the next look.
    if (RegistryFor(kind) != nullptr) Show(kind, context);
    // Last: the key is shown whole before its inspector's list, which comes when Lumetra answers.
    if (HasInspectorList(kind)) RequestObjectList(action, context, false);
}

void LumetraPlugin::WillDisappear(const std::string& action, const std::string& context, const nlohmann::json&,
                                  const std::string&) {
    // No longer visible first, so that an answer still on its way neither lists nor rebinds the
    // gone key; then its inspector's refreshes end.
    SetVisible(GetActionKind(action), context, false);
    StopInspector(context);
    // A hotkey held down as its key or dial goes is never let go otherwise.
    ReleaseHeldHotkey(context, std::chrono::milliseconds(0));
}

void LumetraPlugin::DeviceDidConnect(const std::string&, const nlohmann::json&) {}

void LumetraPlugin::DeviceDidDisconnect(const std::string&) {}

void LumetraPlugin::DidReceiveSettings(const std::string& action, const std::string& context,
                                       const nlohmann::json& payload, const std::string&) {
    if (!payload.is_object() || !payload.contains("settings")) return;
    const nlohmann::json& settings = payload["settings"];
    if (!settings.is_object()) return;
    const ActionKind kind = GetActionKind(action);
    if (!AcceptsBinding(kind, context)) return;
    const bool optionsChanged = KeepSettings(kind, context, settings);
    // Settings without a name leave the binding as it is.
    if (!settings.contains("lm_object_name")) {
        if (optionsChanged) ScheduleAirClock();
        return;
    }
    StoreObjectName(kind, context, NameIn(settings), true, nullptr);
}

void LumetraPlugin::SendToPlugin(const std::string& action, const std::string& context, const nlohmann::json& payload,
                                 const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (kind == ActionKind::Other) return;
    if (!payload.is_object() || !AcceptsBinding(kind, context)) return;
    // Options alone (a scene cycle's list, an output's mode) keep the binding as it is.
    if (!payload.contains("lm_object_name")) {
        if (KeepSettings(kind, context, payload)) ScheduleAirClock();
        return;
    }
    KeepSettings(kind, context, payload);
    StoreObjectName(kind, context, NameIn(payload), true, &payload);
}
