// What a key press does: each request to Lumetra is a filled script template.

#include "bridge/AppWindow.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"

namespace {

// Whether Lumetra is there; when it is not, the key says so and shows nothing as active.
bool AppRunningOrReported(ESDConnectionManager* manager, ActionKind kind, const std::string& context) {
    if (IsAppRunning()) return true;
    if (manager != nullptr) {
        manager->ShowAlert(context);
        if (kind == ActionKind::Scene || kind == ActionKind::Output) manager->SetState(0, context);
    }
    return false;
}

void SendFilledTemplate(const char* templateName, const Placeholders& values) {
    SendScript(ReplacePlaceholders(LoadScriptTemplate(TemplatePath(templateName)), values));
}

}  // namespace

void LumetraPlugin::KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (!AppRunningOrReported(connectionManager, kind, context)) return;
    switch (kind) {
        case ActionKind::Scene:
            SendFilledTemplate(kSwitchToSceneTemplate, {{"OBJECT_NAME", LookupObjectName(kind, context)}});
            if (connectionManager != nullptr) connectionManager->SetState(1, context);
            break;
        case ActionKind::Hotkey:
            SendFilledTemplate(kActivateHotkeyTemplate,
                               {{"OBJECT_NAME", LookupObjectName(kind, context)}, {"PRESS", "true"}});
            break;
        case ActionKind::Output: {
            // The key shows the output's state; a press asks for the opposite.
            const bool enable = payload.at("state") == 0;
            SendFilledTemplate(kToggleOutputTemplate, {{"OBJECT_NAME", LookupObjectName(kind, context)},
                                                       {"ENABLED_STATE", enable ? "true" : "false"}});
            break;
        }
        case ActionKind::Other: break;
    }
}

void LumetraPlugin::KeyUp(const std::string& action, const std::string& context, const nlohmann::json&,
                          const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (!AppRunningOrReported(connectionManager, kind, context)) return;
    switch (kind) {
        case ActionKind::Scene:
            if (connectionManager != nullptr) connectionManager->SetState(1, context);
            break;
        case ActionKind::Hotkey:
            SendFilledTemplate(kActivateHotkeyTemplate,
                               {{"OBJECT_NAME", LookupObjectName(kind, context)}, {"PRESS", "false"}});
            break;
        case ActionKind::Output:
        case ActionKind::Other: break;
    }
}
