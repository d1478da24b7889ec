/*
 * A single-threaded event loop driven by a clock that only moves when told. Any thread may Post
 * under the mutex. Timers live in a map keyed by timer id and are touched only on the loop's
 * thread, without a lock. RunOne prefers posted tasks over due timers, and RunUntilIdle repeats
 * draining until the settle hook reports the bridge idle and nothing more was posted.
 */
#include "support/ManualLoop.h"

#include <utility>

class ManualTimer final : public LoopTimer {
public:
    ManualTimer(ManualLoop& loop, std::uint64_t id) : loop(loop), id(id) {}
    ~ManualTimer() override { Cancel(); }

    void RunAt(std::chrono::steady_clock::time_point when, std::function<void()> task) override {
        // Setting a timer again replaces its pending run and takes a fresh order, so it sorts
        // after timers already set for the same time.
        loop.timers[id] = ManualLoop::Timer{when, loop.nextOrder++, std::move(task)};
    }
    void Cancel() override { loop.timers.erase(id); }

private:
    ManualLoop& loop;
    const std::uint64_t id;
};

// Any fixed start will do; a real one keeps the times readable in a debugger.
ManualLoop::ManualLoop() : now(Clock::now()) {}

void ManualLoop::Post(std::function<void()> task) {
    const std::lock_guard<std::mutex> lock(mutex);
    posted.push_back(std::move(task));
}

std::unique_ptr<LoopTimer> ManualLoop::NewTimer() { return std::make_unique<ManualTimer>(*this, nextId++); }

bool ManualLoop::RunOne() {
    std::function<void()> task;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!posted.empty()) {
            task = std::move(posted.front());
            posted.pop_front();
        }
    }
    if (!task) {
        auto due = timers.end();
        for (auto timer = timers.begin(); timer != timers.end(); ++timer) {
            // Only timers at or before the current time are due; the earliest wins, and ties go by
            // order of setting.
            if (timer->second.when > now) continue;
            if (due == timers.end() || timer->second.when < due->second.when ||
                (timer->second.when == due->second.when && timer->second.order < due->second.order)) {
                due = timer;
            }
        }
        if (due == timers.end()) return false;
        task = std::move(due->second.task);
        // Erased before running, so the task may set its own timer again.
        timers.erase(due);
    }
    task();
    return true;
}

bool ManualLoop::RunUntilIdle() {
    for (;;) {
        while (RunOne()) {
        }
        // Waits up to 20 s for the bridge threads. A false result ends the run and fails the
        // caller's assertion.
        if (settle && !settle(std::chrono::seconds(20))) return false;
        const std::lock_guard<std::mutex> lock(mutex);
        // The settle wait may have let the bridge threads post more tasks, so the loop goes round
        // again.
        if (posted.empty()) return true;
    }
}

bool ManualLoop::NextDue(Clock::time_point& due) const {
    bool found = false;
    for (const auto& [id, timer] : timers) {
        if (!found || timer.when < due) due = timer.when;
        found = true;
    }
    return found;
}

bool ManualLoop::Advance(std::chrono::milliseconds span) {
    const Clock::time_point until = now + span;
    for (;;) {
        if (!RunUntilIdle()) return false;
        Clock::time_point due;
        if (!NextDue(due) || due > until) break;
        // Example: now 0, span 3 s, timers at 1 s and 2.5 s. The clock stops at 1 s, then at 2.5
        // s, running each timer, and finally lands at 3 s.
        if (due > now) now = due;
    }
    now = until;
    return RunUntilIdle();
}
