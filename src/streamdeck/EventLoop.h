#pragma once
// The one thread that owns the plugin's state, as the plugin sees it: work other threads hand it,
// timers, and the time it decides by. The link runs it on its socket's event loop; tests run one
// by hand, with a clock they move themselves.

#include <chrono>
#include <functional>
#include <memory>

// A one-shot timer on the loop. Destroying it cancels it.
class LoopTimer {
public:
    virtual ~LoopTimer() = default;
    // `task` runs on the loop at `when` (soon, when that has passed), in place of whatever the
    // timer was set to before. Loop thread only.
    virtual void RunAt(std::chrono::steady_clock::time_point when, std::function<void()> task) = 0;
    // The task set last does not run. Loop thread only.
    virtual void Cancel() = 0;
};

class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~EventLoop() = default;
    // `task` runs on the loop after the tasks posted before it. Any thread; never waits. A loop that
    // has ended drops it without running it.
    virtual void Post(std::function<void()> task) = 0;
    // The time on the loop. Loop thread only.
    virtual Clock::time_point Now() const = 0;
    // A timer of this loop, not set. Loop thread only.
    virtual std::unique_ptr<LoopTimer> NewTimer() = 0;
};
