#pragma once
// Keeps the window in step with the native engine, whose model also changes through its control
// channel: every 50 ms the engine's title and hang switch reach the window. When the engine has
// quit, the window closes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "EngineConnection.h"
#include "StandInWindow.h"

class StatePoller {
public:
    StatePoller(EngineConnection& engine, StandInWindow& window);
    ~StatePoller();
    StatePoller(const StatePoller&) = delete;
    StatePoller& operator=(const StatePoller&) = delete;

private:
    void Run() noexcept;

    EngineConnection& engine;
    StandInWindow& window;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
