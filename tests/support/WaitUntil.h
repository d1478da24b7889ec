#pragma once
// Waiting in tests for something another thread brings about: checked every millisecond,
// given up after a bound generous enough for a loaded machine under a sanitizer.

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace test_support
