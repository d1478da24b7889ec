// The stoppable worker that the timers and the stand-in's threads share: a stop reaches a
// function wherever it waits, and a function blocked elsewhere is interrupted.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <system_error>
#include <thread>

#include "support/WaitUntil.h"
#include "thread/StoppableWorker.h"

namespace {

using namespace std::chrono_literals;

// Each kind of wait is given a predicate that never holds, or an hour to wait. Only Stop can end
// it within the five seconds allowed.
TEST(StoppableWorker, StopEndsEachKindOfWaitAtOnce) {
    const auto hour = std::chrono::steady_clock::now() + 1h;
    for (int kind = 0; kind < 3; ++kind) {
        StoppableWorker worker;
        std::atomic<bool> waiting{false};
        std::atomic<int> result{-1};
        worker.Start([&] {
            // Hold returns the worker's own lock. The waits take it and release it while they
            // wait.
            StoppableWorker::Lock lock = worker.Hold();
            waiting = true;
            if (kind == 0) result = worker.Wait(lock, [] { return false; });
            if (kind == 1) result = worker.WaitUntil(lock, hour, [] { return false; });
            if (kind == 2) result = worker.Pause(lock, 1h);
        });
        ASSERT_TRUE(test_support::WaitUntil([&] { return waiting.load(); }));
        const auto start = std::chrono::steady_clock::now();
        worker.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "wait kind " << kind;
        // A wait ended by Stop returns 0, distinct from one that saw its predicate hold.
        EXPECT_EQ(result, 0) << "a stopped wait says so, kind " << kind;
    }
}

TEST(StoppableWorker, WakesItsFunctionForTheOwnersChangesAndInterruptsWhatBlocksElsewhere) {
    StoppableWorker worker;
    // The owner pushes under Hold and then calls Wake, so the function re-checks its predicate and
    // sees the new item.
    std::deque<int> queue;  // guarded by the worker's lock
    std::atomic<int> taken{0};
    std::atomic<bool> blocked{false};
    std::atomic<bool> interrupted{false};
    worker.Start([&] {
        StoppableWorker::Lock lock = worker.Hold();
        // Wait returns true once the queue is non-empty and false once the worker is stopped,
        // which ends the loop. Pushing 1 then 2 brings taken to 3.
        while (worker.Wait(lock, [&] { return !queue.empty(); })) {
            taken += queue.front();
            queue.pop_front();
            if (taken == 3) {
                blocked = true;  // as if in a socket that only `interrupt` ends
                // The lock is released before blocking outside the worker, so the worker's lock is
                // not held while only the interrupt can free the function.
                lock.unlock();
                while (!interrupted) std::this_thread::sleep_for(1ms);
                return;
            }
        }
    });
    for (int i = 1; i <= 2; ++i) {
        {
            StoppableWorker::Lock lock = worker.Hold();
            queue.push_back(i);
        }
        worker.Wake();
    }
    ASSERT_TRUE(test_support::WaitUntil([&] { return blocked.load(); }));
    // Stop calls the given function to end what blocks elsewhere. The check after it relies on
    // Stop returning only once the worker's function has ended.
    worker.Stop([&] { interrupted = true; });
    EXPECT_EQ(taken, 3);
}

TEST(StoppableWorker, StopFromItsOwnFunctionIsRefusedButEndsItAfterwards) {
    StoppableWorker worker;
    std::atomic<bool> refused{false};
    std::atomic<int> turns{0};
    worker.Start([&] {
        StoppableWorker::Lock lock = worker.Hold();
        while (!worker.Stopped(lock)) {
            if (++turns == 1) {
                try {
                    // Stopping from inside the worker's own function throws std::system_error with
                    // resource_deadlock_would_occur, the same code std::thread::join gives for a
                    // self-join.
                    worker.Stop();
                } catch (const std::system_error& error) {
                    refused = error.code() == std::errc::resource_deadlock_would_occur;
                }
            }
        }
    });
    ASSERT_TRUE(test_support::WaitUntil([&] { return refused.load(); }));
    worker.Stop();
    // turns rises on every pass, so a count of 1 proves the refused Stop still marked the worker
    // stopped. The outer Stop then only waits for the function to end.
    EXPECT_EQ(turns, 1);
}

}  // namespace
