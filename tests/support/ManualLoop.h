#pragma once
// An event loop that a test runs by hand, with a clock that moves only when the test moves it:
// tasks posted from any thread wait until the test runs the loop, and timers run when the test's
// clock reaches them. What other threads are still working on (the bridge's worker and reader)
// is waited for through `settle`, which blocks until they have handed on all they were asked for:
// no sleeps, no polling.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "streamdeck/EventLoop.h"

class ManualLoop final : public EventLoop {
public:
    // `settle` waits at most the given bound until every other thread that posts to the loop has
    // nothing left to post for what it was asked; whether that came. None: nothing to wait for.
    using Settle = std::function<bool(std::chrono::milliseconds)>;

    ManualLoop();
    ManualLoop(const ManualLoop&) = delete;
    ManualLoop& operator=(const ManualLoop&) = delete;

    void SetSettle(Settle settle) { this->settle = std::move(settle); }

    void Post(std::function<void()> task) override;
    Clock::time_point Now() const override { return now; }
    std::unique_ptr<LoopTimer> NewTimer() override;

    // Runs what was posted and what is due now, waits for the other threads to settle, and again,
    // until nothing is left. False (and the test should fail) when they did not settle in time.
    bool RunUntilIdle();
    // Moves the clock forward by `span`, through every timer due on the way, each at its own time,
    // running until idle at each.
    bool Advance(std::chrono::milliseconds span);
    // The time the next timer is due, if any is set.
    bool NextDue(Clock::time_point& due) const;

private:
    struct Timer {
        Clock::time_point when;
        std::uint64_t order;  // timers due at one time run in the order they were set
        std::function<void()> task;
    };
    friend class ManualTimer;

    // One task posted or one timer due now; false when there was none.
    bool RunOne();

    Clock::time_point now;
    Settle settle;
    std::mutex mutex;
    std::deque<std::function<void()>> posted;  // guarded by mutex
    std::map<std::uint64_t, Timer> timers;      // by id; the loop thread's own
    std::uint64_t nextId = 1;
    std::uint64_t nextOrder = 1;
};
