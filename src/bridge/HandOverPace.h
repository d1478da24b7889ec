#pragma once
// How quickly Lumetra's window has answered lately. A hand-over holds the worker until the window
// answers, and a press made meanwhile waits behind it: so refreshes that only keep the lists fresh
// are handed over only while Lumetra answers quickly. Only the worker uses it.

#include <chrono>

#include "bridge/ScriptDelivery.h"

class HandOverPace {
public:
    using Clock = std::chrono::steady_clock;

    // Answers within `quick` are quick.
    explicit HandOverPace(std::chrono::milliseconds quick) : quick(quick) {}

    // A hand-over that began and ended then, and what became of it. One that timed out or took
    // longer than `quick` makes Lumetra slow; one answered in time makes it quick again. Ends
    // that say nothing of Lumetra's pace (no window, no file) change nothing.
    void Note(Clock::time_point began, Clock::time_point ended, Delivery delivery);

    // Whether the last hand-over that said anything found Lumetra slow. It stays slow until a
    // hand-over that must go anyway (a press, a list someone waits for) finds it quick again.
    bool Slow() const { return slow; }

private:
    const std::chrono::milliseconds quick;
    bool slow = false;
};
