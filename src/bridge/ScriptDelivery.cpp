#include "bridge/ScriptDelivery.h"

#include <system_error>

const char* DescribeDelivery(Delivery delivery) {
    switch (delivery) {
        case Delivery::Taken: return "taken";
        case Delivery::Declined: return "Lumetra would not run the script: is scripting on?";
        case Delivery::NotRun: return "Lumetra did not run the script: is scripting on?";
        case Delivery::TimedOut: return "timed out: Lumetra did not answer";
        case Delivery::Refused: return "refused: Lumetra runs with higher rights than the plugin";
        case Delivery::WindowGone: return "Lumetra's window went away";
        case Delivery::NoLumetra: return "Lumetra is not running";
        case Delivery::NoScript: return "script template missing or empty";
        case Delivery::NotWritten: return "script file could not be written";
        case Delivery::TooLate: return "not sent: Lumetra was busy for too long";
    }
    return "unknown";
}

Delivery AnnounceScriptFile(platform::Desktop& desktop, platform::WindowHandle window,
                            const std::filesystem::path& scriptFile, std::chrono::milliseconds bound) {
    const platform::CopyDataResult result = desktop.SendCopyData(window, kRunScriptFile, scriptFile.u8string(), bound);
    if (result == platform::CopyDataResult::Taken) return Delivery::Taken;
    std::error_code ignored;
    std::filesystem::remove(scriptFile, ignored);
    switch (result) {
        case platform::CopyDataResult::Declined: return Delivery::Declined;
        case platform::CopyDataResult::TimedOut: return Delivery::TimedOut;
        case platform::CopyDataResult::Refused: return Delivery::Refused;
        default: return Delivery::WindowGone;
    }
}
