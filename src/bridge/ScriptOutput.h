#pragma once
// Scripts that answer: Lumetra writes one JSON value to an output file named by the plugin,
// which the plugin collects once Lumetra has taken the script.

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/ScriptDelivery.h"

// Receives the script's parsed answer, or JSON null when none came in time.
using ScriptOutputCallback = std::function<void(const nlohmann::json&)>;

// Reserves a fresh output file name and writes its path (UTF-8, forward slashes) into the
// script in place of the first `token`. Returns the path; creates no file.
std::filesystem::path PrepareOutputFile(std::string& script, const std::string& token);

// Delivers the script and waits on a worker thread until Lumetra has taken it, then hands the
// output to `callback`. Returns once the callback has run; at once, without calling it, when the
// script was not taken (the result says why).
Delivery RunScriptForOutput(const std::string& script, const std::filesystem::path& outputPath,
                        const ScriptOutputCallback& callback);

struct ScriptOutputWait {
    std::filesystem::path scriptFile;
    std::filesystem::path outputFile;
    ScriptOutputCallback callback;
};

// The worker's body: polls every 5 ms, for one second at most by the clock, for the script file
// to go, then reads the output file. Calls the callback exactly once and lets nothing escape.
void WaitForScriptOutput(const ScriptOutputWait& wait) noexcept;
