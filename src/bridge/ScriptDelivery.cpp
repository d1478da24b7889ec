#include "bridge/ScriptDelivery.h"

#include <system_error>

#include "bridge/AppWindow.h"
#include "platform/NewFile.h"

std::filesystem::path NextTempFilePath(BridgeState& state, const std::filesystem::path* avoid) {
    const std::filesystem::path folder = state.TempFolder();
    for (;;) {
        const uint32_t number = state.NextScriptNumber();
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

const char* DescribeDelivery(Delivery delivery) {
    switch (delivery) {
        case Delivery::Taken: return "taken";
        case Delivery::TimedOut: return "timed out: Lumetra did not answer";
        case Delivery::Refused: return "refused: Lumetra runs with higher rights than the plugin";
        case Delivery::WindowGone: return "Lumetra's window went away";
        case Delivery::NoLumetra: return "Lumetra is not running";
        case Delivery::NoScript: return "script template missing or empty";
        case Delivery::NotWritten: return "script file could not be written";
    }
    return "unknown";
}

Delivery AnnounceScriptFile(platform::WindowHandle window, const std::filesystem::path& scriptFile) {
    const platform::CopyDataResult result = platform::SendCopyData(window, kRunScriptFile, scriptFile.u8string());
    if (result == platform::CopyDataResult::Taken) return Delivery::Taken;
    std::error_code ignored;
    std::filesystem::remove(scriptFile, ignored);
    switch (result) {
        case platform::CopyDataResult::TimedOut: return Delivery::TimedOut;
        case platform::CopyDataResult::Refused: return Delivery::Refused;
        default: return Delivery::WindowGone;
    }
}

Delivery SendScript(const std::string& script) {
    if (script.empty()) return Delivery::NoScript;
    // The remembered window, as the sweep sees it: one round trip instead of a desktop scan.
    const AppWindowInfo info = LookAtAppWindow();
    if (info.window == 0) return Delivery::NoLumetra;
    const std::optional<std::filesystem::path> scriptFile = WriteScriptFile(script);
    if (!scriptFile) return Delivery::NotWritten;
    return AnnounceScriptFile(info.window, *scriptFile);
}
