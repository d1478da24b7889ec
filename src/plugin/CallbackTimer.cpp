#include "plugin/CallbackTimer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <system_error>

CallbackTimer::~CallbackTimer() {
    try {
        Stop();
    } catch (...) {
        // Destroyed by its own function: a misuse that cannot end well, but must not terminate here.
        worker.detach();
    }
}

void CallbackTimer::Start(int32_t intervalMs, std::function<void()> function) {
    if (intervalMs <= 0) throw std::invalid_argument("CallbackTimer interval must be positive");
    if (running) Stop();
    running = true;
    try {
        worker = std::thread(&CallbackTimer::Loop, this, intervalMs, std::move(function));
    } catch (...) {
        running = false;
        throw;
    }
}

namespace {

// The timer whose function runs on this thread, if any.
thread_local const CallbackTimer* timerOfThisThread = nullptr;

}  // namespace

void CallbackTimer::Stop() {
    if (timerOfThisThread == this) {
        // The worker holds the mutex while its function runs; it ends after this call.
        running = false;
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "CallbackTimer stopped from its own function");
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        wakeup.notify_all();
    }
    if (worker.joinable()) worker.join();
}

void CallbackTimer::Wake() {
    if (timerOfThisThread == this) {
        wakePending = true;  // the mutex is ours while the function runs
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    wakePending = true;
    wakeup.notify_all();
}

void CallbackTimer::Loop(int32_t intervalMs, std::function<void()> function) {
    using Clock = std::chrono::steady_clock;
    timerOfThisThread = this;
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        wakePending = false;  // this call answers every wake so far
        function();
        const Clock::time_point ended = Clock::now();
        const Clock::time_point due = ended + std::chrono::milliseconds(intervalMs);
        const Clock::time_point earliestWoken = ended + kWakeGap;
        // Until the interval runs out, Stop comes, or a wake has come and the gap has passed.
        while (running) {
            const Clock::time_point now = Clock::now();
            if (now >= due || (wakePending && now >= earliestWoken)) break;
            wakeup.wait_until(lock, wakePending ? std::min(due, earliestWoken) : due);
        }
    }
    lock.unlock();
    function = nullptr;
}
