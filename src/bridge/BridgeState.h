#pragma once
// What the bridge keeps for the whole process: where the plugin lives, the folder its script
// files go to, and the number of the last temporary file name tried.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>

class BridgeState {
public:
    // Set once, when the state is created: the templates live beside the executable.
    std::filesystem::path executablePath;

    // The folder for script files and their answers: the system's temporary folder (asked at each
    // call, so it follows the environment) unless another has been named. Thread-safe. Throws
    // std::filesystem::filesystem_error when that folder is not there.
    std::filesystem::path TempFolder() const;

    // Advances the counter and returns the new number: the next name to try.
    uint32_t NextScriptNumber() { return ++scriptCounter; }
    uint32_t ScriptCounter() const { return scriptCounter; }

    // The hooks for tests, so that no test steers the environment or the counter behind the
    // bridge's back. An empty folder means the system's again; `last` makes the next number
    // last + 1.
    void UseTempFolder(std::filesystem::path folder);
    void RestartScriptCounterAt(uint32_t last) { scriptCounter = last; }

private:
    std::atomic<uint32_t> scriptCounter{0};
    mutable std::mutex mutex;
    std::filesystem::path tempFolder;  // guarded by mutex; empty: the system's
};

// Created on first use, thread-safely, and never destroyed: threads still running while the
// process ends may use it to the last moment.
BridgeState& GetBridgeState();
