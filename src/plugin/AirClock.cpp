/*
 * Runs the tick in a loop on the worker thread, sleeping until the time it returns or a wake,
 * whichever comes first.
 */
#include "plugin/AirClock.h"

void AirClock::Start(Tick tick) {
    worker.Start([this, tick = std::move(tick)] { Loop(tick); });
}

void AirClock::Wake() {
    {
        StoppableWorker::Lock lock = worker.Hold();
        wakePending = true;
    }
    worker.Wake();
}

void AirClock::Stop() { worker.Stop(); }

void AirClock::Loop(const Tick& tick) {
    StoppableWorker::Lock lock = worker.Hold();
    while (!worker.Stopped(lock)) {
        // Cleared before the tick, so a wake that arrives while it runs is seen below and repeats
        // the tick at once.
        wakePending = false;
        lock.unlock();
        const std::optional<Clock::time_point> due = tick();
        lock.lock();
        if (wakePending) continue;
        const auto woken = [this] { return wakePending; };
        if (due) {
            worker.WaitUntil(lock, *due, woken);
        } else {
            worker.Wait(lock, woken);
        }
    }
}
