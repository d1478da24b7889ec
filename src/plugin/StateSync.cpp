// Every key and every dial's strip follow Lumetra's window title; StateRules decides what each
// shows, and only what changes is sent. The air clock turns over the keys that count time on air.

#include <algorithm>
#include <chrono>

#include "bridge/TitleReading.h"
#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/StateRules.h"

using Clock = ActionRegistry::Clock;

void LumetraPlugin::SyncKeyStates() {
    const std::lock_guard<std::mutex> sweeping(sweepMutex);
    const AppWindowInfo read = bridge.ReadState();
    // A press is judged on Lumetra's lists: they are asked for again when its window appears or is
    // made anew, and every little while as long as keys are shown (one exchange for all keys).
    const auto now = Clock::now();
    const bool newWindow = read.window != 0 && read.window != sweptWindow;
    const bool sameWindow = read.window == sweptWindow;
    sweptWindow = read.window;
    if (read.window != 0 && (newWindow || (now - listsAskedAt >= timing.listRefresh && AnyVisible()))) {
        listsAskedAt = now;
        RefreshObjectLists(!newWindow);
    }
    // Only changes go out; the states all the same now and then, as a key's state is the one thing
    // the application could show otherwise than it was told.
    const bool resendStates = now - statesResentAt >= timing.stateRefresh;
    if (resendStates) statesResentAt = now;
    // The same title read against the same lists: every key and dial shows it already (bindings,
    // settings, presses and the air clock show their own changes).
    const std::uint64_t lists = latestObjectLists.Changes();
    const bool pressed = pressedSinceSweep.exchange(false);
    if (sameWindow && read.title == sweptTitle && lists == sweptLists && !resendStates && !pressed) return;
    sweptTitle = read.title;
    sweptLists = lists;
    const AppWindowInfo info = ReadWithListedNames(read);
    if ((info.window != 0) != lumetraFound) {
        lumetraFound = info.window != 0;
        plugin_log::Info(lumetraFound ? "Lumetra found, on scene \"" + info.sceneName + "\"" : "Lumetra lost");
    }
    bool onAirChanged = false;
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output}) {
        ActionRegistry& registry = *RegistryFor(kind);
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.lumetra = info;
        if (kind == ActionKind::Output) onAirChanged = FollowOnAirLocked(info, now);
        for (const auto& [context, face] : registry.keyFaces) ShowKeyLocked(registry, kind, context, now, resendStates);
        for (const auto& [context, shown] : registry.dialStrips) ShowStripLocked(registry, kind, context, now);
    }
    if (onAirChanged) airClock.Wake();
}

bool LumetraPlugin::FollowOnAirLocked(const AppWindowInfo& info, Clock::time_point now) {
    std::map<std::string, Clock::time_point>& since = outputRegistry.onAirSince;
    bool changed = false;
    // Counted from the moment the output was first seen enabled: a plugin started later counts
    // from its start.
    for (const std::string& output : info.outputNames) changed |= since.emplace(output, now).second;
    for (auto entry = since.begin(); entry != since.end();) {
        const auto& enabled = info.outputNames;
        if (info.window != 0 && std::find(enabled.begin(), enabled.end(), entry->first) != enabled.end()) {
            ++entry;
        } else {
            entry = since.erase(entry);
            changed = true;
        }
    }
    return changed;
}

KeyLook LumetraPlugin::LookLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                                  const std::string& name, bool lit, Clock::time_point now) {
    KeyLook look;
    if (kind != ActionKind::Output) return look;
    look.asking = registry.AsksAgain(context, now);
    const auto options = registry.options.find(context);
    const auto since = registry.onAirSince.find(name);
    if (lit && options != registry.options.end() && options->second.showTime && since != registry.onAirSince.end()) {
        look.onAir = std::chrono::seconds((now - since->second) / timing.airSecond);
    }
    return look;
}

void LumetraPlugin::ShowKeyLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                                  Clock::time_point now, bool resendState) {
    const auto face = registry.keyFaces.find(context);
    if (face == registry.keyFaces.end()) return;
    const auto bound = registry.objectNames.find(context);
    const std::string name = bound == registry.objectNames.end() ? std::string() : bound->second;
    std::optional<int> state;
    if (kind == ActionKind::Scene || kind == ActionKind::Output) state = KeyStateFor(kind, name, registry.lumetra);
    const KeyLook look = LookLocked(registry, kind, context, name, state == 1, now);
    const std::string title = KeyTitleFor(face->second.nameTitle, registry.lumetra, look, deckWords);
    if (face->second.title != title) {
        face->second.title = title;
        outbound.SetTitle(title, context);
    }
    if (state && (resendState || face->second.state != state)) {
        face->second.state = state;
        outbound.SetState(*state, context);
    }
}

void LumetraPlugin::ShowStripLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                                    Clock::time_point now) {
    const auto strip = registry.dialStrips.find(context);
    if (strip == registry.dialStrips.end()) return;
    const auto bound = registry.objectNames.find(context);
    const std::string name = bound == registry.objectNames.end() ? std::string() : bound->second;
    const std::optional<std::vector<std::string>> listed = latestObjectLists.ListOf(kind);
    const bool lit = KeyStateFor(kind, name, registry.lumetra) == 1;
    const StripFeedback feedback = StripFor(kind, name, registry.lumetra, deckWords, listed && listed->empty(),
                                            LookLocked(registry, kind, context, name, lit, now));
    if (strip->second == feedback) return;
    strip->second = feedback;
    outbound.SetFeedback({{"title", feedback.title}, {"value", feedback.value}}, context);
}

void LumetraPlugin::ShowLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                               Clock::time_point now) {
    ShowKeyLocked(registry, kind, context, now);
    ShowStripLocked(registry, kind, context, now);
}

std::optional<Clock::time_point> LumetraPlugin::TickAirClock() {
    ActionRegistry& registry = outputRegistry;
    const std::lock_guard<std::mutex> lock(registry.mutex);
    const auto now = Clock::now();
    std::optional<Clock::time_point> due;
    const auto dueAt = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
    for (auto asking = registry.askingUntil.begin(); asking != registry.askingUntil.end();) {
        if (now < asking->second) {
            dueAt(asking->second);
            ++asking;
            continue;
        }
        const std::string context = asking->first;
        asking = registry.askingUntil.erase(asking);
        ShowLocked(registry, ActionKind::Output, context, now);
    }
    for (const auto& [context, options] : registry.options) {
        if (!options.showTime) continue;
        const auto bound = registry.objectNames.find(context);
        if (bound == registry.objectNames.end()) continue;
        const auto since = registry.onAirSince.find(bound->second);
        if (since == registry.onAirSince.end()) continue;
        ShowLocked(registry, ActionKind::Output, context, now);
        // The next turn of this key's own second, counted from when its output went on air.
        const auto seconds = (now - since->second) / timing.airSecond;
        dueAt(since->second + (seconds + 1) * timing.airSecond);
    }
    return due;
}

bool LumetraPlugin::AnyVisible() {
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output}) {
        ActionRegistry& registry = *RegistryFor(kind);
        std::lock_guard<std::mutex> lock(registry.mutex);
        if (!registry.visibleContexts.empty()) return true;
    }
    return false;
}

AppWindowInfo LumetraPlugin::ReadWithListedNames(AppWindowInfo info) {
    if (info.window == 0) return info;
    const std::optional<std::vector<std::string>> scenes = latestObjectLists.ListOf(ActionKind::Scene);
    const std::optional<std::vector<std::string>> outputs = latestObjectLists.ListOf(ActionKind::Output);
    ReadTitleWithListedNames(info.title, scenes ? &*scenes : nullptr, outputs ? &*outputs : nullptr, info);
    return info;
}

void LumetraPlugin::RedrawStrip(ActionKind kind, const std::string& context) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    std::lock_guard<std::mutex> lock(registry->mutex);
    ShowStripLocked(*registry, kind, context, Clock::now());
}
