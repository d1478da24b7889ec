// Scene and output keys, and every dial's strip, follow Lumetra's window title; StateRules
// decides what each shows.

#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/StateRules.h"

void LumetraPlugin::SyncKeyStates() {
    const std::lock_guard<std::mutex> sweeping(sweepMutex);
    const AppWindowInfo info = bridge.ReadState();
    if ((info.window != 0) != lumetraFound) {
        lumetraFound = info.window != 0;
        plugin_log::Info(lumetraFound ? "Lumetra found, on scene \"" + info.sceneName + "\"" : "Lumetra lost");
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

void LumetraPlugin::ShowStripLocked(ActionRegistry& registry, ActionKind kind, const std::string& context,
                                    const AppWindowInfo& info) {
    const auto strip = registry.dialStrips.find(context);
    if (strip == registry.dialStrips.end()) return;
    const auto bound = registry.objectNames.find(context);
    const StripFeedback feedback =
        StripFor(kind, bound == registry.objectNames.end() ? std::string() : bound->second, info, stripWords);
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
    const AppWindowInfo info = bridge.LatestState();
    std::lock_guard<std::mutex> lock(registry->mutex);
    ShowStripLocked(*registry, kind, context, info);
}
