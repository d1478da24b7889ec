// Scene and output keys, and every dial's strip, follow Lumetra's window title; StateRules
// decides what each shows.

#include <chrono>

#include "bridge/TitleReading.h"
#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/StateRules.h"

void LumetraPlugin::SyncKeyStates() {
    const std::lock_guard<std::mutex> sweeping(sweepMutex);
    const AppWindowInfo info = ReadWithListedNames(bridge.ReadState());
    if ((info.window != 0) != lumetraFound) {
        lumetraFound = info.window != 0;
        plugin_log::Info(lumetraFound ? "Lumetra found, on scene \"" + info.sceneName + "\"" : "Lumetra lost");
    }
    // A press is judged on Lumetra's lists: they are asked for again when its window appears or is
    // made anew, and every little while as long as keys are shown (one exchange for all keys).
    const auto now = std::chrono::steady_clock::now();
    const bool newWindow = info.window != 0 && info.window != sweptWindow;
    sweptWindow = info.window;
    if (info.window != 0 && (newWindow || (now - listsAskedAt >= timing.listRefresh && AnyVisible()))) {
        listsAskedAt = now;
        RefreshObjectLists(!newWindow);
    }
    {
        std::lock_guard<std::mutex> lock(sceneRegistry.mutex);
        for (const auto& [context, name] : sceneRegistry.objectNames) {
            if (sceneRegistry.dialStrips.count(context) != 0) continue;
            outbound.SetState(KeyStateFor(ActionKind::Scene, name, info), context);
        }
    }
    {
        std::lock_guard<std::mutex> lock(outputRegistry.mutex);
        for (const auto& [context, name] : outputRegistry.objectNames) {
            if (outputRegistry.dialStrips.count(context) != 0) continue;
            outbound.SetState(KeyStateFor(ActionKind::Output, name, info), context);
        }
    }
    for (const ActionKind kind : {ActionKind::Scene, ActionKind::Hotkey, ActionKind::Output}) {
        ActionRegistry& registry = *RegistryFor(kind);
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (const auto& [context, shown] : registry.dialStrips) ShowStripLocked(registry, kind, context, info);
    }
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

void LumetraPlugin::ShowStripLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                                    const AppWindowInfo& info) {
    const auto strip = registry.dialStrips.find(context);
    if (strip == registry.dialStrips.end()) return;
    const auto bound = registry.objectNames.find(context);
    const std::optional<std::vector<std::string>> listed = latestObjectLists.ListOf(kind);
    const StripFeedback feedback = StripFor(kind, bound == registry.objectNames.end() ? std::string() : bound->second,
                                            info, stripWords, listed && listed->empty());
    if (strip->second == feedback) return;
    strip->second = feedback;
    outbound.SetFeedback({{"title", feedback.title}, {"value", feedback.value}}, context);
}

void LumetraPlugin::RedrawStrip(ActionKind kind, const std::string& context) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(registry->mutex);
        if (registry->dialStrips.count(context) == 0) return;
    }
    const AppWindowInfo info = ReadWithListedNames(bridge.LatestState());
    std::lock_guard<std::mutex> lock(registry->mutex);
    ShowStripLocked(*registry, kind, context, info);
}
