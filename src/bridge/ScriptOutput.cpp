#include "bridge/ScriptOutput.h"

#include <fstream>
#include <iterator>

#include "bridge/ScriptTemplate.h"
#include "log/PluginLog.h"
#include "text/BoundedJson.h"

namespace {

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
    nlohmann::json value = ParseBoundedJson(text, false);
    return value.is_discarded() ? nlohmann::json() : value;
}

}  // namespace

std::filesystem::path PrepareOutputFile(ScriptFiles& files, std::string& script, const std::string& token) {
    std::filesystem::path path = files.NextPath();
    std::string text = path.u8string();
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    script = ReplacePlaceholders(script, {{token, text}});
    return path;
}

std::optional<nlohmann::json> TakeLateAnswer(const AnswerWait& wait) {
    try {
        // Lumetra writes the answer whole before it removes the script file.
        if (FileExists(wait.scriptFile) || !FileExists(wait.outputFile)) return std::nullopt;
        nlohmann::json output = ReadOutput(wait.outputFile);
        RemoveAnswerFile(wait);
        return output;
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("late script answer not handled: ") + error.what());
        RemoveAnswerFile(wait);
        return nlohmann::json();
    }
}

void RemoveAnswerFile(const AnswerWait& wait) {
    std::error_code ignored;
    std::filesystem::remove(wait.outputFile, ignored);
}

std::optional<nlohmann::json> LookForAnswer(const AnswerWait& wait, std::chrono::steady_clock::time_point now) {
    try {
        const bool taken = !FileExists(wait.scriptFile);
        if (!taken && now < wait.deadline) return std::nullopt;
        if (!taken || !FileExists(wait.outputFile)) {
            plugin_log::Warning(std::string("answering script gave no answer: ") +
                                (taken ? "Lumetra ran it but wrote no output" : "Lumetra did not run it in time"));
            return nlohmann::json();
        }
        nlohmann::json output = ReadOutput(wait.outputFile);
        // Read once, never again: a file we could not parse would only pile up.
        std::error_code ignored;
        std::filesystem::remove(wait.outputFile, ignored);
        return output;
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("script answer not handled: ") + error.what());
        return nlohmann::json();
    }
}
