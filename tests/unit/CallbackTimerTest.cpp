#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/CallbackTimer.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(CallbackTimer, FirstCallComesAtOnceNotAfterTheInterval) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls == 1; }));
    timer.Stop();
    EXPECT_EQ(calls, 1);
}

// The function itself slows its timer down or speeds it up, from the end of the call under way.
TEST(CallbackTimer, TheFunctionSetsTheNextInterval) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] {
        ++calls;
        timer.SetInterval(calls < 5 ? 1ms : std::chrono::milliseconds(60'000));
    });
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls == 5; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, 5);
    timer.SetInterval(1ms);  // from another thread: after the minute's wait, or a wake
    timer.Wake();
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls >= 6; }));
    timer.Stop();
    EXPECT_THROW(timer.SetInterval(0ms), std::invalid_argument);
}

TEST(CallbackTimer, StopDuringAWaitReturnsWithoutSleepingItOut) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    ASSERT_TRUE(test_support::WaitUntil([&] { return calls == 1; }));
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
    ASSERT_TRUE(test_support::WaitUntil([&] { return inCall.load(); }));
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
    ASSERT_TRUE(test_support::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return spans.size() >= 2;
    }));
    timer.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    // The pause runs from the end of one call to the start of the next: never shorter than the interval.
    EXPECT_GE(spans[1].first - spans[0].second, 140ms);
}

TEST(CallbackTimer, AWakeDuringAWaitCallsAtOnce) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    ASSERT_TRUE(test_support::WaitUntil([&] { return calls == 1; }));
    for (int wake = 1; wake <= 3; ++wake) {
        const auto start = Clock::now();
        timer.Wake();
        EXPECT_TRUE(test_support::WaitUntil([&] { return calls == 1 + wake; }, 30s));  // the interval is a minute
        EXPECT_LT(Clock::now() - start, 30s);
    }
    timer.Stop();
}

// A deadline brings the next call no sooner than it says (a later one does not postpone an
// earlier one), and the call answers every deadline set before it.
TEST(CallbackTimer, AWakeWithinADelayCallsWhenTheNearestDeadlineRunsOut) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    std::atomic<Clock::rep> secondCallAt{0};
    timer.Start(60'000, [&] {
        if (++calls == 2) secondCallAt = Clock::now().time_since_epoch().count();
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return calls == 1; }));
    const auto asked = Clock::now();
    timer.WakeWithin(300ms);
    timer.WakeWithin(600ms);
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls == 2; }, 20s));  // the interval is a minute
    EXPECT_GE(Clock::time_point(Clock::duration(secondCallAt.load())) - asked, 300ms);
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(calls, 2);  // the later deadline was answered by the same call
    timer.Stop();
}

// Wakes the function makes while it runs are answered by one call after it, not by a queue.
TEST(CallbackTimer, WakesDuringACallGiveExactlyOneMoreCall) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] {
        if (++calls > 1) return;
        for (int i = 0; i < 100; ++i) timer.Wake();
        std::this_thread::sleep_for(50ms);
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return calls >= 2; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls, 2);
    timer.Stop();
}

// Another thread's wake made during a call returns only when the call has ended. Its wakes made
// after that may fold into the call it brings or come after it, depending on the scheduler: a
// loaded machine once turned ten such wakes into two calls, so no exact count is asserted here.
TEST(CallbackTimer, AWakeFromAnotherThreadDuringACallWaitsForItsEndAndBringsTheNextCall) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    std::atomic<bool> inFirstCall{false}, firstDone{false};
    timer.Start(60'000, [&] {
        if (++calls > 1) return;
        inFirstCall = true;
        std::this_thread::sleep_for(200ms);
        firstDone = true;
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return inFirstCall.load(); }));
    timer.Wake();
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls >= 2; }));
    timer.Stop();
}

TEST(CallbackTimer, WokenCallsKeepTheGapAndBurstsCostFewCalls) {
    CallbackTimer timer;
    std::mutex mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    timer.Start(60'000, [&] {
        const auto begin = Clock::now();
        std::this_thread::sleep_for(1ms);
        std::lock_guard<std::mutex> lock(mutex);
        spans.emplace_back(begin, Clock::now());
    });
    ASSERT_TRUE(test_support::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return spans.size() == 1;
    }));
    int wakes = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < 200ms) {
        timer.Wake();
        ++wakes;
    }
    const auto burst = Clock::now() - start;
    std::this_thread::sleep_for(50ms);
    timer.Stop();
    std::lock_guard<std::mutex> lock(mutex);
    const auto calls = static_cast<long>(spans.size()) - 1;
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, burst / CallbackTimer::kWakeGap + 2) << wakes << " wakes";
    for (std::size_t i = 1; i < spans.size(); ++i) {
        EXPECT_GE(spans[i].first - spans[i - 1].second, CallbackTimer::kWakeGap);
    }
}

TEST(CallbackTimer, StopWithWakesPendingEndsPromptly) {
    CallbackTimer timer;
    std::atomic<int> calls{0};
    std::atomic<bool> inCall{false};
    timer.Start(60'000, [&] {
        ++calls;
        inCall = true;
        std::this_thread::sleep_for(50ms);
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return inCall.load(); }));
    std::thread waker([&] {
        for (int i = 0; i < 5; ++i) timer.Wake();
    });
    const auto start = Clock::now();
    timer.Stop();
    waker.join();
    EXPECT_LT(Clock::now() - start, 5s);
    const int after = calls;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, after);
    timer.Wake();  // a stopped timer ignores it
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, after);
}

TEST(CallbackTimer, StartOnARunningTimerReplacesItsFunction) {
    CallbackTimer timer;
    std::atomic<int> oldCalls{0}, newCalls{0};
    timer.Start(5, [&] { ++oldCalls; });
    ASSERT_TRUE(test_support::WaitUntil([&] { return oldCalls > 0; }));
    timer.Start(60'000, [&] { ++newCalls; });
    const int oldAfterStart = oldCalls;
    EXPECT_TRUE(test_support::WaitUntil([&] { return newCalls == 1; }));
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(oldCalls, oldAfterStart);
    timer.Stop();
}

TEST(CallbackTimer, CanBeRestartedAndStoppedTwice) {
    CallbackTimer timer;
    timer.Stop();  // never started
    std::atomic<int> calls{0};
    timer.Start(60'000, [&] { ++calls; });
    ASSERT_TRUE(test_support::WaitUntil([&] { return calls == 1; }));
    timer.Stop();
    timer.Stop();
    timer.Start(60'000, [&] { ++calls; });
    EXPECT_TRUE(test_support::WaitUntil([&] { return calls == 2; }));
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
    ASSERT_TRUE(test_support::WaitUntil([&] { return refused.load(); }));
    timer.Stop();
}

TEST(CallbackTimer, DestructionStopsTheWorker) {
    std::atomic<int> calls{0};
    {
        CallbackTimer timer;
        timer.Start(1, [&] { ++calls; });
        ASSERT_TRUE(test_support::WaitUntil([&] { return calls > 2; }));
    }
    const int after = calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls, after);
}

}  // namespace
