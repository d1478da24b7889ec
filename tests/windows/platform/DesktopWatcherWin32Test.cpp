// The Win32 desktop watcher against windows of another process: what it reports, what it does
// not, and that Stop ends it at once and for good.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "WindowOwner.h"
#include "platform/Desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts the watcher's reports.
class Reports {
public:
    std::function<void()> Callback() {
        return [this] {
            const std::lock_guard<std::mutex> lock(mutex);
            ++count;
            changed.notify_all();
        };
    }

    bool ReachWithin(int atLeast, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, bound, [&] { return count >= atLeast; });
    }

    // The count once the events already on their way have come in.
    int Settled() {
        std::this_thread::sleep_for(300ms);
        return Count();
    }

    int Count() {
        const std::lock_guard<std::mutex> lock(mutex);
        return count;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// Long for a machine that has the events at once, short enough that a missing one fails soon.
constexpr auto kArrival = 5000ms;
// How long nothing must come for "not reported".
constexpr auto kQuiet = 500ms;

TEST(DesktopWatcherWin32, ReportsTheWatchedWindowsNewTitleAndNotAnotherWindows) {
    WindowOwner owner;
    const platform::WindowHandle lumetra = owner.Create("Intro - Lumetra");
    const platform::WindowHandle other = owner.Create("Settings");
    Reports reports;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = desktop->NewWatcher();
    watcher->Start(reports.Callback());
    watcher->WatchWindow(lumetra);
    ASSERT_TRUE(reports.ReachWithin(1, kArrival)) << "no report once the watch was in place";
    watcher->WatchWindow(lumetra);  // the same window again: nothing to report
    const int before = reports.Settled();
    // The hooks cannot say when they are in place, so the watcher never vouches for a window and
    // the state sweep reads Lumetra's title every time.
    EXPECT_FALSE(watcher->Watches(lumetra));

    owner.SetTitle(other, "Settings (2)");
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(), before) << "another window's title was reported";

    // Each new title reported; the time from asking the owner to the report is printed, as what
    // the hooks deliver on this system (the owner's answer crosses a pipe on the way).
    std::vector<double> milliseconds;
    for (int i = 0; i < 20; ++i) {
        const int seen = reports.Count();
        const auto asked = Clock::now();
        owner.SetTitle(lumetra, "Scene " + std::to_string(i) + " - Lumetra");
        ASSERT_TRUE(reports.ReachWithin(seen + 1, kArrival)) << "new title " << i << " was not reported";
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("new title to report: median %.1f ms, slowest %.1f ms of %zu\n",
                milliseconds[milliseconds.size() / 2], milliseconds.back(), milliseconds.size());
}

TEST(DesktopWatcherWin32, ReportsANewTopLevelWindow) {
    WindowOwner owner;
    Reports reports;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = desktop->NewWatcher();
    watcher->Start(reports.Callback());
    const int before = reports.Settled();
    EXPECT_EQ(before, 0) << "reported with nothing watched and nothing new";

    owner.Create("Intro - Lumetra");
    EXPECT_TRUE(reports.ReachWithin(before + 1, kArrival));
}

TEST(DesktopWatcherWin32, ReportsTheEndOfTheWatchedWindowOnly) {
    WindowOwner owner;
    const platform::WindowHandle lumetra = owner.Create("Intro - Lumetra");
    const platform::WindowHandle other = owner.Create("Settings");
    Reports reports;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = desktop->NewWatcher();
    watcher->WatchWindow(lumetra);  // before Start: reported once the thread watches
    watcher->Start(reports.Callback());
    ASSERT_TRUE(reports.ReachWithin(1, kArrival));
    const int before = reports.Settled();

    owner.Destroy(other);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(), before) << "another window's end was reported";

    owner.Destroy(lumetra);
    EXPECT_TRUE(reports.ReachWithin(before + 1, kArrival)) << "the watched window's end was not reported";
}

TEST(DesktopWatcherWin32, StopEndsAtOnceAndNothingIsReportedAfterwards) {
    WindowOwner owner;
    const platform::WindowHandle lumetra = owner.Create("Intro - Lumetra");
    Reports reports;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = desktop->NewWatcher();
    watcher->Stop();  // never started
    watcher->Start(reports.Callback());
    watcher->WatchWindow(lumetra);
    ASSERT_TRUE(reports.ReachWithin(1, kArrival));

    const auto start = Clock::now();
    watcher->Stop();
    EXPECT_LT(Clock::now() - start, 2s);
    const int stopped = reports.Count();
    owner.SetTitle(lumetra, "Outro - Lumetra");
    owner.Create("Scene 2 - Lumetra");
    watcher->WatchWindow(0);
    watcher->WatchWindow(lumetra);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(), stopped);
    watcher->Stop();  // again

    // A second start watches again, with the watch it had.
    watcher->Start(reports.Callback());
    EXPECT_TRUE(reports.ReachWithin(stopped + 1, kArrival));
    const int restarted = reports.Settled();
    owner.SetTitle(lumetra, "Intro - Lumetra");
    EXPECT_TRUE(reports.ReachWithin(restarted + 1, kArrival));

    // Started while it runs: the running thread is ended first (a thread left waiting for
    // messages would hang the start), and the new one watches.
    const int running = reports.Settled();
    watcher->Start(reports.Callback());
    EXPECT_TRUE(reports.ReachWithin(running + 1, kArrival));
    const int startedAgain = reports.Settled();
    owner.SetTitle(lumetra, "Outro - Lumetra");
    EXPECT_TRUE(reports.ReachWithin(startedAgain + 1, kArrival));
}

}  // namespace
