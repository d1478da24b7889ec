// Every key and every dial's strip follow Lumetra's state as the reader hands it over; StateRules
// decides what each shows, and only what changes is sent. The air clock turns over the keys that
// count time on air. All of it runs on the loop, so a press's own state and a look's correction
// reach a key in the order they were decided.

#include <algorithm>
#include <chrono>

#include "plugin/KeyTitle.h"
#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/StateRules.h"

using Clock = EventLoop::Clock;

void LumetraPlugin::OnLumetraState(LumetraState state) {
    const bool newWindow = state.Running() && state.app.window != lumetra.app.window;
    // The scene before the current one, as the title showed it; a Lumetra opened, closed or made
    // anew starts with none.
    if (state.app.window != lumetra.app.window) {
        previousScene.clear();
    } else if (state.Running() && state.app.sceneName != lumetra.app.sceneName) {
        previousScene = lumetra.app.sceneName;
    }
    if (state.listAnswers != lumetra.listAnswers) listsCameAt = loop.Now();
    const bool news = state.version != shownVersion || pressShown;
    lumetra = std::move(state);
    // A press is judged on Lumetra's lists: they are asked for again when its window appears or is
    // made anew.
    if (newWindow) RefreshObjectLists();
    // The pace follows the watch: a watched window's changes bring a look at once.
    ScheduleSweep();
    if (!news) return;
    shownVersion = lumetra.version;
    pressShown = false;
    ShowAll();
}

void LumetraPlugin::Sweep() {
    bridge.Look();
    ScheduleSweep();
}

void LumetraPlugin::ScheduleSweep() {
    // While the watcher vouches for Lumetra's window, the sweep only keeps the full scans going.
    sweepTimer->RunAt(loop.Now() + (lumetra.watched ? timing.quietSweep : timing.sweep), [this] { Sweep(); });
}

void LumetraPlugin::RefreshStates() {
    // A key's state is the one thing the application could show otherwise than it was told.
    ShowAll(true);
    refreshTimer->RunAt(loop.Now() + timing.stateRefresh, [this] { RefreshStates(); });
}

void LumetraPlugin::ShowAll(bool resendStates) {
    const bool onAirChanged = FollowOnAir();
    for (const ActionKind kind : kPluginKinds) {
        ActionRegistry& registry = *RegistryFor(kind);
        for (const auto& [context, face] : registry.keyFaces) ShowKey(kind, context, resendStates);
        for (const auto& [context, shown] : registry.dialStrips) ShowStrip(kind, context);
    }
    if (onAirChanged) ScheduleAirClock();
}

bool LumetraPlugin::FollowOnAir() {
    bool changed = false;
    const Clock::time_point now = loop.Now();
    const auto& enabled = lumetra.app.outputNames;
    // Counted from the moment the output was first seen enabled: a plugin started later counts
    // from its start.
    if (lumetra.Running()) {
        for (const std::string& output : enabled) changed |= onAirSince.emplace(output, now).second;
    }
    for (auto entry = onAirSince.begin(); entry != onAirSince.end();) {
        if (lumetra.Running() && std::find(enabled.begin(), enabled.end(), entry->first) != enabled.end()) {
            ++entry;
        } else {
            entry = onAirSince.erase(entry);
            changed = true;
        }
    }
    for (auto& [context, pending] : outputRegistry.secondPresses) {
        if (onAirSince.count(pending.output) == 0) pending.wentOff = true;
    }
    return changed;
}

KeyLook LumetraPlugin::LookOf(ActionKind kind, const std::string& context, const std::string& name,
                              bool lit) const {
    KeyLook look;
    if (kind != ActionKind::Output) return look;
    const Clock::time_point now = loop.Now();
    const ActionRegistry::SecondPress* pending = outputRegistry.PendingSecondPress(context, name, now);
    look.asking = pending != nullptr && !pending->wentOff;
    const auto notice = outputRegistry.showOnlyUntil.find(context);
    look.showOnly = notice != outputRegistry.showOnlyUntil.end() && now < notice->second;
    const auto options = outputRegistry.options.find(context);
    const auto since = onAirSince.find(name);
    if (lit && options != outputRegistry.options.end() && options->second.showTime && since != onAirSince.end()) {
        look.onAir = std::chrono::seconds((now - since->second) / timing.airSecond);
    }
    return look;
}

void LumetraPlugin::ShowKey(ActionKind kind, const std::string& context, bool resendState) {
    ActionRegistry& registry = *RegistryFor(kind);
    const auto face = registry.keyFaces.find(context);
    if (face == registry.keyFaces.end()) return;
    const std::string name = registry.NameOf(context);
    std::optional<int> state;
    if (kind == ActionKind::Scene || kind == ActionKind::Output) state = KeyStateFor(kind, name, lumetra.app);
    if (kind == ActionKind::SceneCycle) state = CycleStateFor(OptionsOf(kind, context).sceneList, lumetra.app);
    const KeyLook look = LookOf(kind, context, name, state == 1);
    const std::string title = KeyTitleFor(NameTitleOf(kind, context, face->second), lumetra.app, look, deckWords);
    if (face->second.title != title) {
        face->second.title = title;
        outbound.SetTitle(title, context);
    }
    if (state && (resendState || face->second.state != state)) {
        face->second.state = state;
        outbound.SetState(*state, context);
    }
}

std::string LumetraPlugin::NameTitleOf(ActionKind kind, const std::string& context, const KeyFace& face) const {
    switch (kind) {
        case ActionKind::PreviousScene:
            if (!lumetra.Running()) return "";
            return FormatKeyTitle(previousScene.empty() ? deckWords.noPreviousScene : previousScene);
        case ActionKind::SceneCycle: return FormatKeyTitle(TargetOf(kind, context));
        default: return face.nameTitle;
    }
}

void LumetraPlugin::ShowStrip(ActionKind kind, const std::string& context) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    const auto strip = registry->dialStrips.find(context);
    if (strip == registry->dialStrips.end()) return;
    const std::string name = registry->NameOf(context);
    const std::vector<std::string>* listed = ListOf(kind);
    const bool lit = KeyStateFor(kind, name, lumetra.app) == 1;
    const StripFeedback feedback = StripFor(kind, name, lumetra.app, deckWords, listed != nullptr && listed->empty(),
                                            LookOf(kind, context, name, lit));
    if (strip->second == feedback) return;
    strip->second = feedback;
    outbound.SetFeedback({{"title", feedback.title}, {"value", feedback.value}}, context);
}

void LumetraPlugin::Show(ActionKind kind, const std::string& context) {
    if (RegistryFor(kind) == nullptr) return;
    ShowKey(kind, context);
    ShowStrip(kind, context);
}

void LumetraPlugin::TickAirClock() {
    ActionRegistry& registry = outputRegistry;
    const Clock::time_point now = loop.Now();
    for (auto notice = registry.showOnlyUntil.begin(); notice != registry.showOnlyUntil.end();) {
        if (now < notice->second) {
            ++notice;
            continue;
        }
        const std::string context = notice->first;
        notice = registry.showOnlyUntil.erase(notice);
        Show(ActionKind::Output, context);
    }
    for (auto pending = registry.secondPresses.begin(); pending != registry.secondPresses.end();) {
        if (now < pending->second.until) {
            ++pending;
            continue;
        }
        const std::string context = pending->first;
        pending = registry.secondPresses.erase(pending);
        Show(ActionKind::Output, context);
    }
    for (const auto& [context, options] : registry.options) {
        if (options.showTime && onAirSince.count(registry.NameOf(context)) != 0) Show(ActionKind::Output, context);
    }
    ScheduleAirClock();
}

void LumetraPlugin::ScheduleAirClock() {
    ActionRegistry& registry = outputRegistry;
    std::optional<Clock::time_point> due;
    const auto dueAt = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
    for (const auto& [context, pending] : registry.secondPresses) dueAt(pending.until);
    for (const auto& [context, until] : registry.showOnlyUntil) dueAt(until);
    const Clock::time_point now = loop.Now();
    for (const auto& [context, options] : registry.options) {
        if (!options.showTime) continue;
        const auto since = onAirSince.find(registry.NameOf(context));
        if (since == onAirSince.end()) continue;
        // The next turn of this key's own second, counted from when its output went on air.
        const auto seconds = (now - since->second) / timing.airSecond;
        dueAt(since->second + (seconds + 1) * timing.airSecond);
    }
    if (due) {
        airTimer->RunAt(*due, [this] { TickAirClock(); });
    } else {
        airTimer->Cancel();
    }
}
