#pragma once
// Hands each announced script file to the native engine (take_script, with the file's Unix
// path) on a thread of its own, so that the window answers its sender at once, as Lumetra does,
// and shows the title the engine returns.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "EngineConnection.h"
#include "StandInWindow.h"
#include "thread/StoppableWorker.h"

class ScriptForwarder {
public:
    // `keepFolder`, when not empty, receives a byte-for-byte copy of every script file before
    // the engine takes (and removes) it.
    ScriptForwarder(std::uint16_t enginePort, StandInWindow& window, std::filesystem::path keepFolder);
    ~ScriptForwarder();
    ScriptForwarder(const ScriptForwarder&) = delete;
    ScriptForwarder& operator=(const ScriptForwarder&) = delete;

    // The path as announced: UTF-8, Windows form.
    void Forward(const std::string& announcedPath);

private:
    void Run() noexcept;
    void TakeScript(const std::string& announcedPath);

    EngineConnection engine;
    StandInWindow& window;
    const std::filesystem::path keepFolder;
    std::deque<std::string> paths;  // guarded by the worker's lock
    StoppableWorker worker;
};
