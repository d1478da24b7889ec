#pragma once
// A thread of its own that runs one function until it is stopped: the stop flag, the wake-up that
// cuts the function's waits short, and the join, in one place. The function waits through the
// worker, under the worker's lock, so that a stop coming between a check and a wait is never
// missed; the owner may keep more state under the same lock and wake the function after a change.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

class StoppableWorker {
public:
    using Lock = std::unique_lock<std::mutex>;

    StoppableWorker() = default;
    ~StoppableWorker() {
        if (OnWorkerThread()) {
            // Destroyed by its own function: a misuse that cannot end well, but must not terminate here.
            thread.detach();
            return;
        }
        Stop();
    }
    StoppableWorker(const StoppableWorker&) = delete;
    StoppableWorker& operator=(const StoppableWorker&) = delete;

    // Runs `body` on a new thread, once a running worker has been stopped. Throws
    // std::system_error when the thread cannot be created.
    void Start(std::function<void()> body) {
        Stop();
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = false;
        }
        thread = std::thread([this, body = std::move(body)]() mutable {
            workerId = std::this_thread::get_id();
            body();
            body = nullptr;  // what it holds goes on this thread, before the join returns
        });
    }

    // Sets the stop flag, wakes the function, calls `interrupt` (for a function blocked elsewhere,
    // in a socket say) and returns once the thread has ended. Called from the function itself,
    // which must then hold Hold()'s lock, it only sets the flag and throws std::system_error
    // (resource_deadlock_would_occur): no thread can wait for its own end.
    void Stop(const std::function<void()>& interrupt = nullptr) {
        if (OnWorkerThread()) {
            stopping = true;
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                    "worker stopped from its own thread");
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wakeup.notify_all();
        if (interrupt) interrupt();
        if (thread.joinable()) thread.join();
        workerId = std::thread::id();
    }

    // The lock that guards the stop flag and what the owner shares with its function.
    Lock Hold() { return Lock(mutex); }

    // Whether Stop has come, for the function holding `lock`.
    bool Stopped(const Lock&) const { return stopping; }

    // Wakes the function's waits, after a change the owner made under Hold().
    void Wake() { wakeup.notify_all(); }

    // For the function, holding `lock`: waits until `ready` holds or the worker is stopped.
    // False once stopped.
    template <typename Ready>
    bool Wait(Lock& lock, Ready ready) {
        wakeup.wait(lock, [&] { return stopping || ready(); });
        return !stopping;
    }

    // Likewise, giving up at `deadline` too.
    template <typename Clock, typename Duration, typename Ready>
    bool WaitUntil(Lock& lock, const std::chrono::time_point<Clock, Duration>& deadline, Ready ready) {
        wakeup.wait_until(lock, deadline, [&] { return stopping || ready(); });
        return !stopping;
    }

    // A pause of `duration` that a stop cuts short. False once stopped.
    template <typename Rep, typename Period>
    bool Pause(Lock& lock, const std::chrono::duration<Rep, Period>& duration) {
        return WaitUntil(lock, std::chrono::steady_clock::now() + duration, [] { return false; });
    }

    // Whether the calling thread is the worker's own.
    bool OnWorkerThread() const { return workerId.load() == std::this_thread::get_id(); }

private:
    std::mutex mutex;
    std::condition_variable wakeup;
    bool stopping = false;  // guarded by mutex
    std::atomic<std::thread::id> workerId{};
    std::thread thread;
};
