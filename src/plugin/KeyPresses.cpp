// Presses and releases of keys and dials: the rules in PressRules decide, this file carries
// their answer out. Each request to Lumetra is a filled script template.

#include "bridge/AppWindow.h"
#include "bridge/ScriptDelivery.h"
#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "plugin/PressRules.h"
#include "streamdeck/ESDConnectionManager.h"

namespace {

Delivery SendFilledTemplate(const char* templateName, const Placeholders& values) {
    try {
        return SendScript(ReplacePlaceholders(LoadScriptTemplate(TemplatePath(templateName)), values));
    } catch (const std::filesystem::filesystem_error& error) {
        // No temporary folder, say: the press could not reach Lumetra, and the key will say so.
        plugin_log::Warning(std::string("script file not written: ") + error.what());
        return Delivery::NotWritten;
    }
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

void LumetraPlugin::CarryOut(ActionKind kind, const std::string& context, const std::string& name,
                             const PressReaction& reaction) {
    if (reaction.alert && connectionManager != nullptr) connectionManager->ShowAlert(context);
    if (reaction.script) {
        const Delivery delivery = SendFilledTemplate(reaction.script->templateName, reaction.script->values);
        if (!reaction.script->alertOnlyWhenLost || delivery != Delivery::Taken) {
            ReportPress(kind, context, name, delivery);
        }
    }
    if (reaction.state && connectionManager != nullptr) connectionManager->SetState(*reaction.state, context);
}

void LumetraPlugin::KeyDown(const std::string& action, const std::string& context, const nlohmann::json& payload,
                            const std::string&) {
    const ActionKind kind = GetActionKind(action);
    const bool running = IsAppRunning();
    const std::string name = running ? LookupObjectName(kind, context) : std::string();
    CarryOut(kind, context, name, KeyDownReaction(kind, running, name, payload));
}

void LumetraPlugin::KeyUp(const std::string& action, const std::string& context, const nlohmann::json&,
                          const std::string&) {
    const ActionKind kind = GetActionKind(action);
    const bool running = IsAppRunning();
    const std::string name = running ? LookupObjectName(kind, context) : std::string();
    CarryOut(kind, context, name, KeyUpReaction(kind, running, name));
}

void LumetraPlugin::PushDial(ActionKind kind, const std::string& context) {
    const bool running = IsAppRunning();
    const std::string name = running ? LookupObjectName(kind, context) : std::string();
    std::optional<StripFeedback> shown;
    if (ActionRegistry* registry = RegistryFor(kind)) {
        std::lock_guard<std::mutex> lock(registry->mutex);
        const auto strip = registry->dialStrips.find(context);
        if (strip != registry->dialStrips.end()) shown = strip->second;
    }
    CarryOut(kind, context, name, DialPushReaction(kind, running, name, shown ? &*shown : nullptr));
}

void LumetraPlugin::ReleaseDial(ActionKind kind, const std::string& context) {
    const bool running = IsAppRunning();
    const std::string name = running ? LookupObjectName(kind, context) : std::string();
    CarryOut(kind, context, name, DialReleaseReaction(kind, running, name));
}
