#include "plugin/CallbackTimer.h"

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

void CallbackTimer::Loop(int32_t intervalMs, std::function<void()> function) {
    timerOfThisThread = this;
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        function();
        wakeup.wait_for(lock, std::chrono::milliseconds(intervalMs));
    }
    lock.unlock();
    function = nullptr;
}
