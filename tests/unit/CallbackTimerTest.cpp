#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/CallbackTimer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(CallbackTimer, FirstCallComesAtOnceNotAfterTheInterval) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    EXPECT_TRUE(WaitFor([&] { return calls == 1; }));
    timer.Stop();
    EXPECT_EQ(calls, 1);
}

TEST(CallbackTimer, StopDuringAWaitReturnsWithoutSleepingItOut) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    ASSERT_TRUE(WaitFor([&] { return calls == 1; }));
    const auto start = Clock::now();
    timer.Stop();
    EXPECT_LT(Clock::now() - start, 30s);  // the interval is a minute
}

TEST(CallbackTimer, StopDuringACallWaitsForItAndNoCallFollows) {
    CallbackTimer timer;
    std::atomic<bool> inCall{false}, finished{false};
    std::atomic<int> calls{0};
    timer.Start(1, [&] {
        if (++calls > 1) return;
        inCall = true;
        std::this_thread::sleep_for(200ms);
        finished = true;
    });
    ASSERT_TRUE(WaitFor([&] { return inCall.load(); }));
    timer.Stop();
    EXPECT_TRUE(finished);
    const int after = calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, after);
}

TEST(CallbackTimer, SlowCallsAreFollowedByAFullPauseNotACatchUp) {
    CallbackTimer timer;
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    timer.Start(150, [&] {
        const auto begin = Clock::now();
        std::this_thread::sleep_for(300ms);
        std::lock_guard<std::mutex> lock(mutex);
        spans.emplace_back(begin, Clock::now());
    });
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return spans.size() >= 2;
    }));
    timer.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    // The pause runs from the end of one call to the start of the next: never shorter than the interval.
    EXPECT_GE(spans[1].first - spans[0].second, 140ms);
}

TEST(CallbackTimer, StartOnARunningTimerReplacesItsFunction) {
    CallbackTimer timer;
    std::atomic<int> oldCalls{0}, newCalls{0};
    timer.Start(5, [&] { ++oldCalls; });
    ASSERT_TRUE(WaitFor([&] { return oldCalls > 0; }));
    timer.Start(60'000, [&] { ++newCalls; });
    const int oldAfterStart = oldCalls;
    EXPECT_TRUE(WaitFor([&] { return newCalls == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(oldCalls, oldAfterStart);
    timer.Stop();
}

TEST(CallbackTimer, CanBeRestartedAndStoppedTwice) {
    CallbackTimer timer;
    timer.Stop();  // never started
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    ASSERT_TRUE(WaitFor([&] { return calls == 1; }));
    timer.Stop();
    timer.Stop();
    timer.Start(60'000, [&] { ++calls; });
    EXPECT_TRUE(WaitFor([&] { return calls == 2; }));
}

TEST(CallbackTimer, UseCountIsTheOwnersAlone) {
    CallbackTimer timer;
    timer.useCount = 3;
    timer.Start(60'000, [] {});
    timer.Stop();
    EXPECT_EQ(timer.useCount, 3);
}

TEST(CallbackTimer, RejectsIntervalsThatWouldNeverReleaseIt) {
    CallbackTimer timer;
    EXPECT_THROW(timer.Start(0, [] {}), std::invalid_argument);
    EXPECT_THROW(timer.Start(-250, [] {}), std::invalid_argument);
}

TEST(CallbackTimer, StopFromItsOwnFunctionIsRefused) {
    CallbackTimer timer;
    std::atomic<bool> refused{false};
    timer.Start(60'000, [&] {
        try {
            timer.Stop();
        } catch (const std::system_error& error) {
            refused = error.code() == std::errc::resource_deadlock_would_occur;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return refused.load(); }));
    timer.Stop();
}

TEST(CallbackTimer, DestructionStopsTheWorker) {
    std::atomic<int> calls{0};
    {
        CallbackTimer timer;
        timer.Start(1, [&] { ++calls; });
        ASSERT_TRUE(WaitFor([&] { return calls > 2; }));
    }
    const int after = calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, after);
}

}  // namespace
