#include "bridge/ScriptDelivery.h"

#include <system_error>

#include "bridge/AppWindow.h"
#include "platform/NewFile.h"

std::filesystem::path NextTempFilePath(BridgeState& state, const std::filesystem::path* avoid) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (;;) {
        const uint32_t number = ++state.scriptCounter;
        std::filesystem::path path = folder / ("lmsd" + std::to_string(number) + ".lua");
        if (avoid != nullptr && path == *avoid) continue;
        if (std::filesystem::exists(std::filesystem::symlink_status(path))) continue;
        return path;
    }
}

std::optional<std::filesystem::path> WriteScriptFile(const std::string& script, const std::filesystem::path* avoid) {
    BridgeState& state = GetBridgeState();
    for (;;) {
        std::filesystem::path path = NextTempFilePath(state, avoid);
        try {
            if (platform::WriteNewTextFile(path, script) == platform::NewFileResult::Created) return path;
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
}

void AnnounceScriptFile(platform::WindowHandle window, const std::filesystem::path& scriptFile) {
    platform::SendCopyData(window, kRunScriptFile, scriptFile.u8string());
}

void SendScript(const std::string& script) {
    if (script.empty()) return;
    const AppWindowInfo info = ScanAppWindow();
    if (info.window == 0) return;
    const std::optional<std::filesystem::path> scriptFile = WriteScriptFile(script);
    if (!scriptFile) return;
    AnnounceScriptFile(info.window, *scriptFile);
}
