#pragma once
// Calls one function on a worker thread of its own, at once and then a fixed delay after each
// call has ended, until stopped; a wake brings the next call forward.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "thread/StoppableWorker.h"

class CallbackTimer {
public:
    CallbackTimer() = default;
    CallbackTimer(const CallbackTimer&) = delete;
    CallbackTimer& operator=(const CallbackTimer&) = delete;

    // Stops a running worker first. Throws std::invalid_argument for an interval below 1 ms and
    // std::system_error when the thread cannot be created. The function must not throw.
    void Start(int32_t intervalMs, std::function<void()> function);

    // Returns once the worker has ended; a call in progress is finished first. Throws
    // std::system_error (resource_deadlock_would_occur) when called from the timer's own function.
    void Stop();

    // Brings the next call forward: it starts now, or kWakeGap after the end of the previous
    // call if that is later, instead of when the interval runs out. Wakes that come before the
    // call they cause has started give that one call, never a queue of calls. Called during a
    // call, Wake waits for that call to end (the worker holds the mutex while its function runs).
    // Callable from the timer's own function. A timer that is not running ignores it.
    void Wake();

    // The next call starts `delay` from now at the latest (sooner when its interval runs out or a
    // wake comes first); the nearest of several such deadlines holds. Callable from the timer's own
    // function. A timer that is not running ignores it.
    void WakeWithin(std::chrono::milliseconds delay);

    // The least pause between the end of one call and a call brought forward: a burst of wakes
    // costs at most one call per gap.
    static constexpr std::chrono::milliseconds kWakeGap{5};

    // The delay before the next call and the calls after it, from the end of the call under way.
    // Callable from the timer's own function.
    void SetInterval(std::chrono::milliseconds interval);

    // Not used by the timer; its owner may keep a count here.
    int32_t useCount = 0;

private:
    void Loop(const std::function<void()>& function);

    using Clock = std::chrono::steady_clock;

    bool wakePending = false;  // guarded by the worker's lock
    std::optional<Clock::time_point> wakeBy;  // guarded by the worker's lock
    std::chrono::milliseconds interval{1};  // guarded by the worker's lock
    StoppableWorker worker;    // last: it stops before the rest goes
};
