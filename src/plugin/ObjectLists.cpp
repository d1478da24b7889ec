// Lumetra's lists: the property inspectors' lists of its scenes, hotkeys and outputs, refreshed
// while open, and the lists kept fresh in Lumetra's state while keys are shown.

#include <algorithm>

#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"

const std::vector<std::string>* LumetraPlugin::ListOf(ActionKind kind) const {
    const char* member = ListMemberFor(kind);
    return member == nullptr ? nullptr : FindList(lumetra.lists, member);
}

bool LumetraPlugin::IsMissing(ActionKind kind, const std::string& name) const {
    const std::vector<std::string>* list = ListOf(kind);
    return list != nullptr && std::find(list->begin(), list->end(), name) == list->end();
}

void LumetraPlugin::RequestObjectList(const std::string& action, const std::string& context, bool autoSelect) {
    if (!lumetra.Running()) {
        outbound.SendToPropertyInspector(action, context, {{"app_not_running", true}});
        return;
    }
    // One request per key at a time: a later one of the same key takes the place of one that is
    // still waiting.
    bridge.RequestObjectLists(context, [this, action, context, autoSelect](Delivery delivery,
                                                                           const nlohmann::json& answer) {
        OnLoop([this, action, context, autoSelect, delivery, answer] {
            ReceiveObjectList(action, context, autoSelect, delivery, answer);
        });
    });
}

void LumetraPlugin::RefreshObjectLists(bool background) {
    // Named, so that refreshes asked for while one waits make one. The answer reaches Lumetra's
    // state through the bridge.
    bridge.RequestObjectLists("latest lists", [](Delivery, const nlohmann::json&) {}, background);
}

void LumetraPlugin::RefreshListsWhileShown() {
    // A press is judged on names Lumetra has now: one exchange for all keys every little while.
    if (lumetra.Running() && AnyVisible()) RefreshObjectLists(true);
    listTimer->RunAt(loop.Now() + timing.listRefresh, [this] { RefreshListsWhileShown(); });
}

void LumetraPlugin::ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                                      Delivery delivery, const nlohmann::json& answer) {
    // The one failure the user can mend: the page tells them how.
    if (delivery == Delivery::Refused) {
        outbound.SendToPropertyInspector(action, context, {{"app_running_as_admin", true}});
    }
    const ActionKind kind = GetActionKind(action);
    // An answer of another shape says nothing trustworthy: send nothing and keep the binding.
    const std::optional<std::vector<std::string>> list = ListInAnswer(kind, answer);
    if (!list) return;
    // A key that went while its list was on the way is sent nothing more.
    if (!IsVisible(kind, context)) return;

    outbound.SendToPropertyInspector(action, context, {{"options", *list}});
    // A scene cycle's inspector picks its list of scenes: there is no one name to choose for it.
    if (autoSelect && kind != ActionKind::SceneCycle) AutoSelectObjectName(kind, context, *list);
}

void LumetraPlugin::AutoSelectObjectName(ActionKind kind, const std::string& context,
                                         const std::vector<std::string>& list) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr || registry->visibleContexts.count(context) == 0) return;
    const std::optional<std::string> chosen = AutoSelection(list, registry->NameOf(context));
    if (!chosen) return;
    const nlohmann::json settings = SettingsWithName(*registry, context, *chosen);
    StoreObjectName(kind, context, *chosen, true, &settings);
}

void LumetraPlugin::PropertyInspectorDidAppear(const std::string& action, const std::string& context,
                                               const std::string&) {
    if (!HasInspectorList(GetActionKind(action))) return;
    Inspector& inspector = inspectors[context];
    ++inspector.openCount;
    RequestObjectList(action, context, true);
    if (inspector.refresh) return;
    inspector.refresh = loop.NewTimer();
    // Refreshes while it stays open: a timer on the loop, so an open inspector costs no thread.
    struct Refresh {
        LumetraPlugin* plugin;
        std::string action;
        std::string context;
        void operator()() const {
            const auto open = plugin->inspectors.find(context);
            if (open == plugin->inspectors.end()) return;
            plugin->RequestObjectList(action, context, true);
            open->second.refresh->RunAt(plugin->loop.Now() + plugin->timing.inspectorRefresh, *this);
        }
    };
    inspector.refresh->RunAt(loop.Now() + timing.inspectorRefresh, Refresh{this, action, context});
}

void LumetraPlugin::PropertyInspectorDidDisappear(const std::string&, const std::string& context,
                                                  const std::string&) {
    const auto open = inspectors.find(context);
    if (open == inspectors.end()) return;
    if (--open->second.openCount != 0) return;
    StopInspector(context);
}

void LumetraPlugin::StopInspector(const std::string& context) { inspectors.erase(context); }
