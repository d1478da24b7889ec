// What the Stream Deck +'s dials do: a turn moves the binding through Lumetra's list (ListRules),
// a push or a tap acts as a key press does (PressRules, carried out in KeyPresses.cpp).

#include "plugin/ListRules.h"
#include "plugin/LumetraPlugin.h"

void LumetraPlugin::DialRotate(const std::string& action, const std::string& context, const nlohmann::json& payload,
                               const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (kind == ActionKind::Other) return;
    const int ticks = payload.at("ticks").get<int>();
    // Lumetra's lists cannot be trusted while it is closed: the turn alerts, as a press would.
    if (!lumetra.Running()) {
        outbound.ShowAlert(context);
        return;
    }
    // A turn uses the list Lumetra gave last, at once, and one that has grown old is asked for
    // again after the turn, so that the next turn finds objects added since. Before the first
    // list has come, the turn waits for it.
    // A scene cycle steps through its own list of scenes.
    if (kind == ActionKind::SceneCycle) {
        TurnDial(kind, context, OptionsOf(kind, context).sceneList, ticks);
        return;
    }
    if (const std::vector<std::string>* list = ListOf(kind)) {
        const bool listIsOld = loop.Now() - listsCameAt > timing.dialListAge;
        TurnDial(kind, context, *list, ticks);
        if (listIsOld) RefreshObjectLists();
        return;
    }
    bridge.RequestObjectLists("", [this, kind, context, ticks](Delivery, const nlohmann::json& answer) {
        OnLoop([this, kind, context, ticks, answer] {
            const std::optional<std::vector<std::string>> list = ListInAnswer(kind, answer);
            if (list) {
                TurnDial(kind, context, *list, ticks);
            } else {
                outbound.ShowAlert(context);
            }
        });
    });
}

void LumetraPlugin::TurnDial(ActionKind kind, const std::string& context, const std::vector<std::string>& list,
                             int ticks) {
    ActionRegistry& registry = *RegistryFor(kind);
    if (registry.visibleContexts.count(context) == 0) return;
    const std::string current = registry.NameOf(context);
    const std::string turned = TurnedBinding(list, current, ticks);
    if (turned == current) {
        // Nothing to turn to: an empty list shows on the strip.
        ShowStrip(kind, context);
        return;
    }
    // The strip first, as the user watches it while turning; then the choice is kept like an
    // inspector's.
    StoreObjectName(kind, context, turned, false, nullptr);
    outbound.SetSettings(SettingsWithName(registry, context, turned), context);
}

void LumetraPlugin::DialDown(const std::string& action, const std::string& context, const nlohmann::json&,
                             const std::string&) {
    PushDial(GetActionKind(action), context);
}

void LumetraPlugin::DialUp(const std::string& action, const std::string& context, const nlohmann::json&,
                           const std::string&) {
    ReleaseDial(GetActionKind(action), context);
}

void LumetraPlugin::TouchTap(const std::string& action, const std::string& context, const nlohmann::json&,
                             const std::string&) {
    // A tap is a push and its release.
    PushDial(GetActionKind(action), context);
    ReleaseDial(GetActionKind(action), context);
}
