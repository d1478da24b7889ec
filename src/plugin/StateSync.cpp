// Scene and output keys follow Lumetra's window title.

#include <algorithm>

#include "bridge/AppWindow.h"
#include "log/PluginLog.h"
#include "plugin/LumetraPlugin.h"
#include "streamdeck/ESDConnectionManager.h"

void LumetraPlugin::SyncKeyStates() {
    const std::uint64_t changes = desktopChanges;
    const bool quiet = changes == changesAtLastSync;
    changesAtLastSync = changes;
    const AppWindowInfo info =
        LookAtAppWindow([&](platform::WindowHandle window) { return quiet && desktopWatcher->Watches(window); });
    desktopWatcher->WatchWindow(info.window);
    if ((info.window != 0) != lumetraFound) {
        lumetraFound = info.window != 0;
        plugin_log::Info(lumetraFound ? "Lumetra found, on scene \"" + info.sceneName + "\"" : "Lumetra lost");
    }
    {
        std::lock_guard<std::mutex> lock(sceneRegistry.mutex);
        for (const auto& [context, name] : sceneRegistry.objectNames) {
            if (connectionManager == nullptr) break;
            connectionManager->SetState(name == info.sceneName ? 1 : 0, context);
        }
    }
    {
        std::lock_guard<std::mutex> lock(outputRegistry.mutex);
        for (const auto& [context, name] : outputRegistry.objectNames) {
            if (connectionManager == nullptr) break;
            const auto& outputs = info.outputNames;
            const bool enabled = std::find(outputs.begin(), outputs.end(), name) != outputs.end();
            connectionManager->SetState(enabled ? 1 : 0, context);
        }
    }
}
