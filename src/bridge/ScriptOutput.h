#pragma once
// Scripts that answer: Lumetra writes one JSON value to an output file named by the plugin,
// which the plugin collects once Lumetra has taken the script (its file is gone).

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "bridge/ScriptFiles.h"

// Reserves a fresh output file name and writes its path (UTF-8, forward slashes) into the
// script in place of the first `token`. Returns the path; creates no file.
std::filesystem::path PrepareOutputFile(ScriptFiles& files, std::string& script, const std::string& token);

// One answer being waited for.
struct AnswerWait {
    std::filesystem::path scriptFile;
    std::filesystem::path outputFile;
    std::chrono::steady_clock::time_point deadline;
};

// One look for the answer: nothing while Lumetra still holds the script file and the deadline
// has not passed; otherwise the answer, read once and its file removed, or JSON null when none
// came (the script not taken in time, no output file, or one that is not JSON). Never throws.
std::optional<nlohmann::json> LookForAnswer(const AnswerWait& wait, std::chrono::steady_clock::time_point now);

// The answer of an exchange given up, once Lumetra has taken the script and the file is there:
// read once and its file removed (JSON null when it is not JSON). Nothing while it has not come.
// Never throws.
std::optional<nlohmann::json> TakeLateAnswer(const AnswerWait& wait);

// Removes the answer file of an exchange given up, if it is there. Never throws.
void RemoveAnswerFile(const AnswerWait& wait);
