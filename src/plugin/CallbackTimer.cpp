#include "plugin/CallbackTimer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

void CallbackTimer::Start(int32_t intervalMs, std::function<void()> function) {
    if (intervalMs <= 0) throw std::invalid_argument("CallbackTimer interval must be positive");
    worker.Stop();
    interval = std::chrono::milliseconds(intervalMs);
    worker.Start([this, function = std::move(function)] { Loop(function); });
}

void CallbackTimer::SetInterval(std::chrono::milliseconds newInterval) {
    if (newInterval.count() <= 0) throw std::invalid_argument("CallbackTimer interval must be positive");
    if (worker.OnWorkerThread()) {
        interval = newInterval;  // the lock is ours while the function runs
        return;
    }
    StoppableWorker::Lock lock = worker.Hold();
    interval = newInterval;
}

// From the timer's own function the worker's lock is held (see Loop): Stop then only marks the
// worker stopped, so that it ends after this call, and throws.
void CallbackTimer::Stop() { worker.Stop(); }

void CallbackTimer::Wake() {
    if (worker.OnWorkerThread()) {
        wakePending = true;  // the lock is ours while the function runs
        return;
    }
    {
        StoppableWorker::Lock lock = worker.Hold();
        wakePending = true;
    }
    worker.Wake();
}

void CallbackTimer::WakeWithin(std::chrono::milliseconds delay) {
    const Clock::time_point by = Clock::now() + delay;
    const auto setDeadline = [this, by] {
        if (!wakeBy || by < *wakeBy) wakeBy = by;
    };
    if (worker.OnWorkerThread()) {
        setDeadline();  // the lock is ours while the function runs
        return;
    }
    {
        StoppableWorker::Lock lock = worker.Hold();
        setDeadline();
    }
    worker.Wake();
}

void CallbackTimer::Loop(const std::function<void()>& function) {
    StoppableWorker::Lock lock = worker.Hold();
    while (!worker.Stopped(lock)) {
        wakePending = false;  // this call answers every wake so far
        wakeBy.reset();
        function();
        const Clock::time_point ended = Clock::now();
        const Clock::time_point earliestWoken = ended + kWakeGap;
        // Until the interval or a deadline runs out, Stop comes, or a wake has come and the gap
        // has passed. A wake or a new deadline makes the wait be taken again, shorter.
        for (;;) {
            const Clock::time_point now = Clock::now();
            const Clock::time_point due = wakeBy ? std::min(ended + interval, *wakeBy) : ended + interval;
            if (now >= due || (wakePending && now >= earliestWoken)) break;
            const Clock::time_point until = wakePending ? std::min(due, earliestWoken) : due;
            const bool wasPending = wakePending;
            const std::optional<Clock::time_point> wasBy = wakeBy;
            if (!worker.WaitUntil(lock, until, [&] { return wakePending != wasPending || wakeBy != wasBy; })) {
                return;
            }
        }
    }
}
