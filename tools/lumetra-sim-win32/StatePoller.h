#pragma once
// Keeps the window in step with the native engine, whose model also changes through its control
// channel: every 50 ms the engine's title and hang switch reach the window. When the engine has
// quit, the window closes.

#include "EngineConnection.h"
#include "StandInWindow.h"
#include "thread/StoppableWorker.h"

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
    StoppableWorker worker;
};
