#pragma once
// The stand-in's state and what happens when Lumetra takes a script file: read it, run it, write
// the files it asked for, then remove it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Behaviour.h"
#include "ObjectModel.h"
#include "ScriptSandbox.h"
#include "TextLog.h"

struct ScriptLogEntry {
    std::uint64_t seq = 0;
    std::string file;     // the announced path
    std::string text;     // the script as read; empty when it was not read
    std::string result;   // "ok", "error", "ignored" (not a script record) or "not_taken"
    std::string message;  // why, for "error" and "ignored"
};

nlohmann::json LogEntryToJson(const ScriptLogEntry& entry);

class ScriptEngine {
public:
    using Clock = std::chrono::steady_clock;

    ScriptEngine(ObjectModel model, TextLog& log);

    ObjectModel& Model() { return model; }
    Behaviour& Settings() { return behaviour; }
    const std::deque<ScriptLogEntry>& Log() const { return scriptLog; }

    // Runs the script file at `path` against the model and commits its changes only when it ran
    // to its end. The files it wrote are complete before the script file is removed, or, with
    // late_output_ms, appear that long after it. The script file is removed whatever the result.
    const ScriptLogEntry& TakeScript(const std::string& path, Clock::time_point now);

    // Records an announcement that is not run: a record of another kind, or take_scripts off.
    void RecordIgnored(std::uintptr_t dwData, const std::string& bytes);
    void RecordNotTaken(const std::string& path);

    // Late files: when the next is due, and writing those whose time has come.
    std::optional<Clock::time_point> NextLateWrite() const;
    void WriteLateFiles(Clock::time_point now);

private:
    const ScriptLogEntry& Record(ScriptLogEntry entry);

    struct LateWrite {
        Clock::time_point due;
        std::vector<FileWrite> writes;
    };

    ObjectModel model;
    Behaviour behaviour;
    TextLog& textLog;
    std::deque<ScriptLogEntry> scriptLog;  // the latest 1000 entries
    std::uint64_t nextSeq = 1;
    std::deque<LateWrite> lateWrites;  // sorted by due time
};
