#pragma once
// The tests' one wait for something another thread or process brings about: checked every
// `every` (a millisecond unless asking costs more), given up after a bound generous enough for a
// loaded machine under a sanitizer.

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10),
                      std::chrono::milliseconds every = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace test_support
