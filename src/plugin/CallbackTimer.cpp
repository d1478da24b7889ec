#include "plugin/CallbackTimer.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

CallbackTimer::~CallbackTimer() {
    try {
        Stop();
    } catch (...) {
        // Only a timer destroyed by its own function gets here; its worker ends after this call.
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

void CallbackTimer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        wakeup.notify_all();
    }
    if (!worker.joinable()) return;
    if (worker.get_id() == std::this_thread::get_id()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                "CallbackTimer stopped from its own function");
    }
    worker.join();
}

void CallbackTimer::Loop(int32_t intervalMs, std::function<void()> function) {
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        function();
        wakeup.wait_for(lock, std::chrono::milliseconds(intervalMs));
    }
    lock.unlock();
    function = nullptr;
}
