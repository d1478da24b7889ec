#include "bridge/ScriptOutput.h"

#include "bridge/ScriptTemplate.h"
#include "log/PluginLog.h"
#include "platform/SmallFile.h"
#include "text/BoundedJson.h"

namespace {

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Lumetra's answers are lists of names: anything near this is not one of them.
constexpr std::size_t kMaxAnswerBytes = 4 * 1024 * 1024;

// The output file's JSON value; null when it is missing, not valid JSON, nested too deeply to be
// handled safely, or not a plain file of a sane size. The temporary folder may be shared with
// other users: whatever they put at the name is refused unread, and never waited on.
nlohmann::json ReadOutput(const std::filesystem::path& path) {
    const platform::SmallFile file = platform::ReadSmallFile(path, kMaxAnswerBytes);
    switch (file.status) {
        case platform::SmallFile::Read: break;
        case platform::SmallFile::Missing: return nullptr;
        case platform::SmallFile::NotRegular:
            plugin_log::Warning("script answer refused: " + path.u8string() +
                                " is not a plain file (a link, FIFO or device)");
            return nullptr;
        case platform::SmallFile::TooLarge:
            plugin_log::Warning("script answer refused: " + path.u8string() + " is larger than " +
                                std::to_string(kMaxAnswerBytes / (1024 * 1024)) + " MiB");
            return nullptr;
    }
    nlohmann::json value = ParseBoundedJson(file.bytes, false);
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
        RemoveAnswerFile(wait);
        return output;
    } catch (const std::exception& error) {
        plugin_log::Warning(std::string("script answer not handled: ") + error.what());
        RemoveAnswerFile(wait);
        return nlohmann::json();
    }
}
