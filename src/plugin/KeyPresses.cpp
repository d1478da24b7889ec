// What a key press does: each request to Lumetra is a filled script template.

#include "bridge/AppWindow.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "log/PluginLog.h"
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

Delivery SendFilledTemplate(const char* templateName, const Placeholders& values) {
    try {
        return SendScript(ReplacePlaceholders(LoadScriptTemplate(TemplatePath(templateName)), values));
    } catch (const std::filesystem::filesystem_error& error) {
        // No temporary folder, say: the press could not reach Lumetra, and the key will say so.
        plugin_log::Warning(std::string("script file not written: ") + error.what());
        return Delivery::NotWritten;
    }
}

// Inside a multi-action the user chose the output's state for that step; elsewhere the key shows
// the output's state and a press asks for the opposite.
bool OutputWanted(const nlohmann::json& payload) {
    if (payload.is_object() && payload.contains("userDesiredState")) return payload["userDesiredState"] == 1;
    return payload.at("state") == 0;
}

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
                                Delivery delivery) {
    const std::string key = std::string(KindWord(kind)) + " key \"" + name + "\"";
    if (delivery != Delivery::Taken) {
        plugin_log::Warning(key + ": script not delivered: " + DescribeDelivery(delivery));
    } else if (latestObjectLists.IsMissing(kind, name)) {
        // Lumetra runs the script and quietly does nothing: the key is the only place to say so.
        plugin_log::Warning(key + ": Lumetra has no " + KindWord(kind) + " of that name");
    } else {
        return;
    }
    if (connectionManager != nullptr) connectionManager->ShowAlert(context);
}

void LumetraPlugin::SwitchToScene(const std::string& context, const std::string& name) {
    ReportPress(ActionKind::Scene, context, name, SendFilledTemplate(kSwitchToSceneTemplate, {{"OBJECT_NAME", name}}));
}

void LumetraPlugin::SetOutput(const std::string& context, const std::string& name, bool enable) {
    ReportPress(ActionKind::Output, context, name,
                SendFilledTemplate(kToggleOutputTemplate,
                                   {{"OBJECT_NAME", name}, {"ENABLED_STATE", enable ? "true" : "false"}}));
}

void LumetraPlugin::PressHotkey(const std::string& context, const std::string& name, bool down) {
    const Delivery delivery =
        SendFilledTemplate(kActivateHotkeyTemplate, {{"OBJECT_NAME", name}, {"PRESS", down ? "true" : "false"}});
    // The press already said whether Lumetra has the hotkey; the release alerts only when it got lost.
    if (down || delivery != Delivery::Taken) ReportPress(ActionKind::Hotkey, context, name, delivery);
}

void LumetraPlugin::KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (!AppRunningOrReported(connectionManager, kind, context)) return;
    const std::string name = LookupObjectName(kind, context);
    switch (kind) {
        case ActionKind::Scene:
            SwitchToScene(context, name);
            if (connectionManager != nullptr) connectionManager->SetState(1, context);
            break;
        case ActionKind::Hotkey: PressHotkey(context, name, true); break;
        case ActionKind::Output: SetOutput(context, name, OutputWanted(payload)); break;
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
        case ActionKind::Hotkey: PressHotkey(context, LookupObjectName(kind, context), false); break;
        case ActionKind::Output:
        case ActionKind::Other: break;
    }
}
