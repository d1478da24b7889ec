/*
 * Runs announced script files and keeps a bounded log of what became of each announcement.
 * TakeScript reads the file, runs it against the model, writes or schedules the output files,
 * commits the new model, removes the script and logs the outcome. Record numbers each entry and
 * copies it into the text log. Scheduled output waits in lateWrites, sorted by due time, until
 * WriteLateFiles is called at or past that time.
 */
#include "ScriptEngine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "FileWrites.h"

namespace {

// Entries kept in scriptLog; the oldest is dropped beyond this.
constexpr std::size_t kLogLimit = 1000;

// Cut in half, a JSON text never parses: the outermost bracket stays open.
std::vector<FileWrite> Garbled(std::vector<FileWrite> writes) {
    // A 10-byte text keeps its first 5 bytes.
    for (FileWrite& write : writes) write.text.resize(write.text.size() / 2);
    return writes;
}

}  // namespace

nlohmann::json LogEntryToJson(const ScriptLogEntry& entry) {
    nlohmann::json json = {{"seq", entry.seq}, {"file", entry.file}, {"text", entry.text}, {"result", entry.result}};
    if (!entry.message.empty()) json["message"] = entry.message;
    return json;
}

ScriptEngine::ScriptEngine(ObjectModel model, TextLog& log) : model(std::move(model)), textLog(log) {}

const ScriptLogEntry& ScriptEngine::TakeScript(const std::string& path, Clock::time_point now) {
    // Starts as "ok"; each failure below overwrites result and message.
    ScriptLogEntry entry{0, path, "", "ok", ""};
    std::error_code typeError;
    std::ifstream file;
    // Only a plain file is a script: a directory would open, read as nothing and be removed.
    if (std::filesystem::is_regular_file(path, typeError)) file.open(path, std::ios::binary);
    if (!file.is_open()) {
        entry.result = "error";
        entry.message = "cannot read the script file";
        // Returns before the removal below, so an unreadable script file is left in place.
        return Record(std::move(entry));
    }
    entry.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    file.close();

    try {
        // The script sees only the file's name, not its directory.
        ScriptEffects effects = RunScript(std::filesystem::path(path).filename().string(), entry.text, model);
        std::vector<FileWrite> writes = behaviour.garbageOutput ? Garbled(std::move(effects.writes)) : effects.writes;
        if (behaviour.lateOutputMs > 0 && !writes.empty()) {
            LateWrite late{now + std::chrono::milliseconds(behaviour.lateOutputMs), std::move(writes)};
            // upper_bound puts a write after others with the same due time, so equal times keep
            // their arrival order.
            const auto at = std::upper_bound(lateWrites.begin(), lateWrites.end(), late.due,
                                             [](Clock::time_point due, const LateWrite& w) { return due < w.due; });
            lateWrites.insert(at, std::move(late));
        } else {
            // A failed write throws into the catch below, so the model is not changed.
            WriteFilesAtomically(writes);
        }
        // Reached only when running and writing or scheduling all succeeded.
        model = std::move(effects.model);
    } catch (const std::exception& error) {
        entry.result = "error";
        entry.message = error.what();
    }

    // Only now, with the answer complete, may the sender learn that the script was taken.
    std::error_code removeError;
    std::filesystem::remove(path, removeError);
    // A failed removal turns only an "ok" result into an error, so an earlier error message is
    // kept.
    if (removeError && entry.result == "ok") {
        entry.result = "error";
        entry.message = "ran, but cannot remove the script file: " + removeError.message();
    }
    return Record(std::move(entry));
}

void ScriptEngine::RecordIgnored(std::uintptr_t dwData, const std::string& bytes) {
    Record({0, bytes, "", "ignored", "record with dwData " + std::to_string(dwData) + " is not a script"});
}

void ScriptEngine::RecordNotTaken(const std::string& path) { Record({0, path, "", "not_taken", ""}); }

std::optional<ScriptEngine::Clock::time_point> ScriptEngine::NextLateWrite() const {
    if (lateWrites.empty()) return std::nullopt;
    return lateWrites.front().due;
}

void ScriptEngine::WriteLateFiles(Clock::time_point now) {
    // lateWrites is sorted, so the loop can stop at the first entry not yet due.
    while (!lateWrites.empty() && lateWrites.front().due <= now) {
        const LateWrite late = std::move(lateWrites.front());
        lateWrites.pop_front();
        try {
            WriteFilesAtomically(late.writes);
            for (const FileWrite& write : late.writes) textLog.Write("late output written to " + write.path);
        } catch (const std::exception& error) {
            // A failure is only logged, so the remaining due writes are still attempted.
            textLog.Write(std::string("late output failed: ") + error.what());
        }
    }
}

const ScriptLogEntry& ScriptEngine::Record(ScriptLogEntry entry) {
    // Numbers start at 1 and rise by one per entry, including ignored and not-taken ones.
    entry.seq = nextSeq++;
    std::string line = "script " + entry.file + " " + entry.result;
    if (!entry.message.empty()) line += ": " + entry.message;
    textLog.Write(line);
    // At 1000 entries the oldest is dropped before the new one is appended.
    if (scriptLog.size() == kLogLimit) scriptLog.pop_front();
    scriptLog.push_back(std::move(entry));
    return scriptLog.back();
}
