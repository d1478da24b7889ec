#pragma once
// What the bridge keeps for the whole process: where the plugin lives and the number of the
// last temporary file name tried.

#include <atomic>
#include <cstdint>
#include <filesystem>

struct BridgeState {
    std::atomic<uint32_t> scriptCounter{0};
    std::filesystem::path executablePath;
};

// Created on first use, thread-safely, and never destroyed: threads still running while the
// process ends may use it to the last moment.
BridgeState& GetBridgeState();
