#include "plugin/LumetraPlugin.h"

#include "plugin/KeyTitle.h"
#include "streamdeck/ESDConnectionManager.h"

namespace {

constexpr int32_t kStateSyncIntervalMs = 250;

}  // namespace

LumetraPlugin::LumetraPlugin() : periodicTimer(std::make_unique<CallbackTimer>()) {
    periodicTimer->Start(kStateSyncIntervalMs, [this] {
        try {
            SyncKeyStates();
        } catch (...) {
            // The next round tries again.
        }
    });
}

LumetraPlugin::~LumetraPlugin() {
    // Every timer thread uses the registries: end them all before the registries go.
    periodicTimer->Stop();
    inspectorTimers.clear();
}

ActionRegistry* LumetraPlugin::RegistryFor(ActionKind kind) {
    switch (kind) {
        case ActionKind::Scene: return &sceneRegistry;
        case ActionKind::Hotkey: return &hotkeyRegistry;
        case ActionKind::Output: return &outputRegistry;
        case ActionKind::Other: break;
    }
    return nullptr;
}

std::string LumetraPlugin::LookupObjectName(ActionKind kind, const std::string& context) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return "";
    std::lock_guard<std::mutex> lock(registry->mutex);
    auto it = registry->objectNames.find(context);
    return it == registry->objectNames.end() ? std::string() : it->second;
}

void LumetraPlugin::StoreObjectName(ActionKind kind, const std::string& context, const std::string& name,
                                    bool updateTitle, const nlohmann::json* settings) {
    ActionRegistry* registry = RegistryFor(kind);
    if (registry == nullptr) return;
    std::lock_guard<std::mutex> lock(registry->mutex);
    registry->objectNames.erase(context);
    if (!name.empty()) registry->objectNames[context] = name;
    if (connectionManager == nullptr) return;
    if (updateTitle) connectionManager->SetTitle(FormatKeyTitle(name), context);
    if (settings != nullptr) connectionManager->SetSettings(*settings, context);
}

void LumetraPlugin::WillAppear(const std::string& action, const std::string& context, const nlohmann::json& payload,
                               const std::string& deviceID) {
    RequestObjectList(action, context, false);
    if (GetActionKind(action) == ActionKind::Output && connectionManager != nullptr) {
        connectionManager->SetState(0, context);
    }
    DidReceiveSettings(action, context, payload, deviceID);
}

void LumetraPlugin::WillDisappear(const std::string& action, const std::string& context, const nlohmann::json&,
                                  const std::string&) {
    StoreObjectName(GetActionKind(action), context, "", false, nullptr);
}

void LumetraPlugin::DeviceDidConnect(const std::string&, const nlohmann::json&) {}

void LumetraPlugin::DeviceDidDisconnect(const std::string&) {}

void LumetraPlugin::DidReceiveSettings(const std::string& action, const std::string& context,
                                       const nlohmann::json& payload, const std::string&) {
    // Settings without a name leave the key as it is.
    if (!payload.is_object() || !payload.contains("settings")) return;
    const nlohmann::json& settings = payload["settings"];
    if (!settings.is_object() || !settings.contains("lm_object_name")) return;
    const std::string name = settings["lm_object_name"].get<std::string>();
    StoreObjectName(GetActionKind(action), context, name, true, nullptr);
}

void LumetraPlugin::SendToPlugin(const std::string& action, const std::string& context, const nlohmann::json& payload,
                                 const std::string&) {
    const ActionKind kind = GetActionKind(action);
    if (kind == ActionKind::Other) return;
    if (!payload.is_object() || !payload.contains("lm_object_name")) return;
    const std::string name = payload["lm_object_name"].get<std::string>();
    StoreObjectName(kind, context, name, true, &payload);
}
