/*
 * Announces the script file's path to Lumetra's window and turns the desktop's copy-data result
 * into a Delivery, removing the file whenever the window did not take it.
 */
#include "bridge/ScriptDelivery.h"

#include <system_error>

Delivery AnnounceScriptFile(platform::Desktop& desktop, platform::WindowHandle window,
                            const std::filesystem::path& scriptFile, std::chrono::milliseconds bound) {
    const platform::CopyDataResult result = desktop.SendCopyData(window, kRunScriptFile, scriptFile.u8string(), bound);
    if (result == platform::CopyDataResult::Taken) return Delivery::Taken;
    std::error_code ignored;
    std::filesystem::remove(scriptFile, ignored);
    // Any result not named here becomes WindowGone.
    switch (result) {
        case platform::CopyDataResult::Declined: return Delivery::Declined;
        case platform::CopyDataResult::TimedOut: return Delivery::TimedOut;
        case platform::CopyDataResult::Refused: return Delivery::Refused;
        default: return Delivery::WindowGone;
    }
}
