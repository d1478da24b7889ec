#include "bridge/ScriptOutput.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "bridge/AppWindow.h"
#include "bridge/BridgeState.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "log/PluginLog.h"
#include "text/JsonNesting.h"

namespace {

constexpr int kPollIntervalMs = 5;
constexpr int kWaitLimitMs = 1000;

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The output file's JSON value; null when it is missing, not valid JSON, or nested too deeply
// to be handled safely.
nlohmann::json ReadOutput(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) return nullptr;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!JsonNestingWithin(text)) return nullptr;
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

}  // namespace

std::filesystem::path PrepareOutputFile(std::string& script, const std::string& token) {
    std::filesystem::path path = NextTempFilePath(GetBridgeState());
    std::string text = path.u8string();
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    script = ReplacePlaceholders(script, {{token, text}});
    return path;
}

Delivery RunScriptForOutput(const std::string& script, const std::filesystem::path& outputPath,
                            const ScriptOutputCallback& callback) {
    if (script.empty()) return Delivery::NoScript;
    // The remembered window, as the sweep sees it: one round trip instead of a desktop scan.
    const AppWindowInfo info = LookAtAppWindow();
    if (info.window == 0) return Delivery::NoLumetra;
    const std::optional<std::filesystem::path> scriptFile = WriteScriptFile(script, &outputPath);
    if (!scriptFile) return Delivery::NotWritten;
    const Delivery delivery = AnnounceScriptFile(info.window, *scriptFile);
    if (delivery != Delivery::Taken) return delivery;

    std::thread worker(WaitForScriptOutput, ScriptOutputWait{*scriptFile, outputPath, callback});
    worker.join();
    return delivery;
}

void WaitForScriptOutput(const ScriptOutputWait& wait) noexcept {
    bool answered = false;
    try {
        // Bounded by the clock, not by counting sleeps: a 5 ms sleep lasts about 15.6 ms on Windows.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
        while (FileExists(wait.scriptFile) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs));
        }
        const bool taken = !FileExists(wait.scriptFile);
        if (!taken || !FileExists(wait.outputFile)) {
            plugin_log::Warning(std::string("answering script gave no answer: ") +
                                (taken ? "Lumetra ran it but wrote no output" : "Lumetra did not run it within 1 s"));
            answered = true;
            wait.callback(nullptr);
            return;
        }
        const nlohmann::json output = ReadOutput(wait.outputFile);
        answered = true;
        wait.callback(output);
        // Read once, never again: a file we could not parse would only pile up.
        std::error_code ignored;
        std::filesystem::remove(wait.outputFile, ignored);
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("script answer not handled: ") + error.what());
        if (!answered) {
            try {
                wait.callback(nullptr);
            } catch (...) {
            }
        }
    } catch (...) {
        plugin_log::Warning("script answer not handled: unknown exception");
        if (!answered) {
            try {
                wait.callback(nullptr);
            } catch (...) {
            }
        }
    }
}
