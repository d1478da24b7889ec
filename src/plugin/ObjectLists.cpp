// The property inspectors' lists of Lumetra's scenes, hotkeys and outputs, refreshed while open.

#include "log/PluginLog.h"
#include "log/RepeatingFailure.h"
#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"

void LumetraPlugin::RequestObjectList(const std::string& action, const std::string& context, bool autoSelect) {
    if (bridge.LatestState().window == 0) {
        outbound.SendToPropertyInspector(action, context, {{"app_not_running", true}});
        return;
    }
    // One request per key at a time: a later one of the same key takes the place of one that is
    // still waiting.
    bridge.RequestObjectLists(context, [this, action, context, autoSelect](Delivery delivery,
                                                                           const nlohmann::json& answer) {
        // The one failure the user can mend: the page tells them how.
        if (delivery == Delivery::Refused) {
            outbound.SendToPropertyInspector(action, context, {{"app_running_as_admin", true}});
        }
        ReceiveObjectList(action, context, autoSelect, answer);
    });
}

void LumetraPlugin::RefreshObjectLists(bool background) {
    // Named, so that refreshes asked for while one waits make one.
    bridge.RequestObjectLists(
        "latest lists",
        [this](Delivery, const nlohmann::json& answer) {
            RememberObjectLists(answer);
        },
        background);
}

void LumetraPlugin::RememberObjectLists(const nlohmann::json& answer) {
    // The title is read against the listed names (a scene's name may hold the title's marker, an
    // output's "]" or "|"): new lists may change what it says, so the sweep looks again now.
    if (latestObjectLists.Remember(answer)) periodicTimer->Wake();
}

void LumetraPlugin::ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                                      const nlohmann::json& result) {
    if (result.is_null()) return;
    RememberObjectLists(result);
    const ActionKind kind = GetActionKind(action);
    // An answer of another shape says nothing trustworthy: send nothing and keep the binding.
    const std::optional<std::vector<std::string>> list = ListInAnswer(kind, result);
    if (!list) return;
    // A key that went while its list was on the way is sent nothing more.
    if (!IsVisible(kind, context)) return;

    outbound.SendToPropertyInspector(action, context, {{"options", *list}});
    if (autoSelect) AutoSelectObjectName(kind, context, *list);
}

void LumetraPlugin::AutoSelectObjectName(ActionKind kind, const std::string& context,
                                         const std::vector<std::string>& list) {
    ActionRegistry* registry = RegistryFor(kind);
    {
        // Checked and rebound under one lock, so a key cannot go or be bound by the user in between.
        std::lock_guard<std::mutex> lock(registry->mutex);
        if (registry->visibleContexts.count(context) == 0) return;
        const auto bound = registry->objectNames.find(context);
        const std::optional<std::string> chosen =
            AutoSelection(list, bound == registry->objectNames.end() ? std::string() : bound->second);
        if (!chosen) return;
        const nlohmann::json settings = SettingsWithNameLocked(*registry, context, *chosen);
        StoreLocked(*registry, kind, context, *chosen, true, &settings);
    }
    RedrawStrip(kind, context);
}

void LumetraPlugin::PropertyInspectorDidAppear(const std::string& action, const std::string& context,
                                               const std::string&) {
    auto it = inspectorTimers.find(context);
    if (it != inspectorTimers.end()) {
        ++it->second->useCount;
        RequestObjectList(action, context, true);
        return;
    }
    auto timer = std::make_unique<CallbackTimer>();
    timer->useCount = 1;
    // Called on the timer's thread only, so the failure memory needs no lock.
    timer->Start(static_cast<int32_t>(timing.inspectorRefresh.count()),
                 [this, action, context, failure = RepeatingFailure("inspector list refresh for " + context)]() mutable {
                     // The next refresh tries again.
                     try {
                         RequestObjectList(action, context, true);
                         failure.Succeeded();
                     } catch (const std::exception& error) {
                         failure.Failed(error.what());
                     } catch (...) {
                         failure.Failed("unknown exception");
                     }
                 });
    inspectorTimers.emplace(context, std::move(timer));
}

void LumetraPlugin::PropertyInspectorDidDisappear(const std::string&, const std::string& context,
                                                  const std::string&) {
    auto it = inspectorTimers.find(context);
    if (it == inspectorTimers.end()) return;
    if (--it->second->useCount != 0) return;
    StopInspectorTimer(context);
}

void LumetraPlugin::StopInspectorTimer(const std::string& context) {
    auto it = inspectorTimers.find(context);
    if (it == inspectorTimers.end()) return;
    it->second->Stop();
    inspectorTimers.erase(it);
}
