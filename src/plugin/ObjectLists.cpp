// The property inspectors' lists of Lumetra's scenes, hotkeys and outputs, refreshed while open.

#include "bridge/AppWindow.h"
#include "bridge/ScriptOutput.h"
#include "bridge/ScriptTemplate.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"

namespace {

constexpr int32_t kInspectorRefreshIntervalMs = 2000;

const char* ListMemberFor(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return "scenes";
        case ActionKind::Hotkey: return "hotkeys";
        case ActionKind::Output: return "outputs";
        case ActionKind::Other: break;
    }
    return nullptr;
}

bool IsListOfNames(const nlohmann::json& list) {
    if (!list.is_array()) return false;
    for (const nlohmann::json& element : list) {
        if (!element.is_string()) return false;
    }
    return true;
}

}  // namespace

void LumetraPlugin::RequestObjectList(const std::string& action, const std::string& context, bool autoSelect) {
    if (connectionManager == nullptr) return;
    if (!IsAppRunning()) {
        connectionManager->SendToPropertyInspector(action, context, {{"app_not_running", true}});
        return;
    }
    std::string script = LoadScriptTemplate(TemplatePath(kGetObjectsTemplate));
    const std::filesystem::path outputPath = PrepareOutputFile(script, "OUTPUT_FILE");
    RunScriptForOutput(script, outputPath, [this, action, context, autoSelect](const nlohmann::json& result) {
        ReceiveObjectList(action, context, autoSelect, result);
    });
}

void LumetraPlugin::ReceiveObjectList(const std::string& action, const std::string& context, bool autoSelect,
                                      const nlohmann::json& result) {
    if (result.is_null()) return;
    const ActionKind kind = GetActionKind(action);
    const char* member = ListMemberFor(kind);
    if (member == nullptr) return;
    // An answer of another shape says nothing trustworthy: send nothing and keep the binding.
    if (!result.is_object() || !result.contains(member) || !IsListOfNames(result[member])) return;
    const nlohmann::json list = result[member];

    connectionManager->SendToPropertyInspector(action, context, {{"options", list}});
    const std::string current = LookupObjectName(kind, context);
    if (!autoSelect || list.empty()) return;
    for (const nlohmann::json& name : list) {
        if (name == current) return;
    }
    const std::string first = list.front().get<std::string>();
    const nlohmann::json settings = {{"lm_object_name", first}};
    StoreObjectName(kind, context, first, true, &settings);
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
    timer->Start(kInspectorRefreshIntervalMs, [this, action, context] {
        try {
            RequestObjectList(action, context, true);
        } catch (...) {
            // The next refresh tries again.
        }
    });
    inspectorTimers.emplace(context, std::move(timer));
}

void LumetraPlugin::PropertyInspectorDidDisappear(const std::string&, const std::string& context,
                                                  const std::string&) {
    auto it = inspectorTimers.find(context);
    if (it == inspectorTimers.end()) return;
    if (--it->second->useCount != 0) return;
    it->second->Stop();
    inspectorTimers.erase(it);
}
