#pragma once
// Calls one function on a thread of its own whenever the function last said it is next due, and
// at once after a wake: keys that show time on air turn over on the second, not at the next read
// of Lumetra's title.

#include <chrono>
#include <functional>
#include <optional>

#include "thread/StoppableWorker.h"

class AirClock {
public:
    using Clock = std::chrono::steady_clock;
    // Does the work and says when it is next due; none: not before a wake.
    using Tick = std::function<std::optional<Clock::time_point>()>;

    AirClock() = default;
    AirClock(const AirClock&) = delete;
    AirClock& operator=(const AirClock&) = delete;

    // Throws std::system_error when the thread cannot be created. `tick` must not throw, and is
    // called without the clock's lock: it may take locks under which Wake is called.
    void Start(Tick tick);
    // Something the tick depends on changed: it runs again now.
    void Wake();
    // Returns once the thread has ended; a tick under way is finished first.
    void Stop();

private:
    void Loop(const Tick& tick);

    bool wakePending = false;  // guarded by the worker's lock
    StoppableWorker worker;    // last: it stops before the rest goes
};
