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

#include "TestWindows.h"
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

using Handles = std::vector<platform::WindowHandle>;

// A started watcher of this desktop, with its reports.
struct Watching {
    Watching() { watcher->Start(reports.Callback()); }

    // What the reports so far were about, once those on their way have come.
    platform::DesktopChanges Settle() {
        seen = reports.Settled();
        return watcher->TakeChanges();
    }

    bool Reported() { return reports.ReachWithin(seen + 1, kArrival); }

    Reports reports;
    int seen = 0;
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher =
        desktop->NewWatcher();  // stopped before `reports` goes
};

TEST(DesktopWatcherWin32, VouchesForTheWatchedWindowAndReportsItsNewTitlesAsItsOwn) {
    WindowOwner owner;
    const platform::WindowHandle lumetra = owner.Create("Intro - Lumetra");
    const platform::WindowHandle other = owner.Create("Settings");
    Watching watching;
    watching.watcher->WatchWindow(lumetra);
    ASSERT_TRUE(watching.reports.ReachWithin(1, kArrival)) << "no report once the watch was in place";
    watching.watcher->WatchWindow(lumetra);  // the same window again: nothing to report
    EXPECT_TRUE(watching.Settle().watchedWindow);
    EXPECT_TRUE(watching.watcher->Watches(lumetra));
    EXPECT_FALSE(watching.watcher->Watches(other));

    owner.SetTitle(other, "Settings (2)");
    EXPECT_TRUE(watching.Reported()) << "another window's title";
    platform::DesktopChanges changes = watching.Settle();
    EXPECT_EQ(changes.windows, Handles{other});
    EXPECT_FALSE(changes.watchedWindow);

    // Each new title reported; the time from asking the owner to the report is printed, as what
    // the hooks deliver on this system (the owner's answer crosses a pipe on the way).
    std::vector<double> milliseconds;
    for (int i = 0; i < 20; ++i) {
        const int seen = watching.reports.Count();
        const auto asked = Clock::now();
        owner.SetTitle(lumetra, "Scene " + std::to_string(i) + " - Lumetra");
        ASSERT_TRUE(watching.reports.ReachWithin(seen + 1, kArrival))
            << "new title " << i << " was not reported";
        milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::printf("new title to report: median %.1f ms, slowest %.1f ms of %zu\n",
                milliseconds[milliseconds.size() / 2], milliseconds.back(), milliseconds.size());
    changes = watching.Settle();
    EXPECT_TRUE(changes.watchedWindow);
    EXPECT_EQ(changes.windows, Handles{});
    EXPECT_TRUE(watching.watcher->Watches(lumetra));
}

bool Names(const platform::DesktopChanges& changes, platform::WindowHandle window) {
    return std::find(changes.windows.begin(), changes.windows.end(), window) != changes.windows.end();
}

// With no Lumetra open, every window that may be its is reported by name (with the helper windows
// that Wine makes beside an application's first one).
TEST(DesktopWatcherWin32, ReportsEveryTopLevelWindowThatAppearsIsShownOrIsRenamed) {
    WindowOwner owner;
    Watching watching;
    ASSERT_TRUE(watching.reports.ReachWithin(1, kArrival)) << "no report once the watch was in place";
    EXPECT_TRUE(watching.watcher->WatchesDesktop());
    EXPECT_TRUE(watching.Settle().everything);

    const platform::WindowHandle shown = owner.Create("Intro - Lumetra");
    EXPECT_TRUE(watching.Reported()) << "created";
    EXPECT_TRUE(Names(watching.Settle(), shown)) << "created";

    const platform::WindowHandle hidden = owner.Create("", false);
    EXPECT_TRUE(watching.Reported()) << "created hidden";
    EXPECT_TRUE(Names(watching.Settle(), hidden)) << "created hidden";
    owner.SetTitle(hidden, "Second - Lumetra");
    EXPECT_TRUE(watching.Reported()) << "renamed";
    EXPECT_TRUE(Names(watching.Settle(), hidden)) << "renamed";
    owner.Show(hidden);
    EXPECT_TRUE(watching.Reported()) << "shown";
    EXPECT_TRUE(Names(watching.Settle(), hidden)) << "shown";

    // Their ends change nothing a look would find.
    owner.Destroy(shown);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(watching.reports.Count(), watching.seen);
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
    EXPECT_TRUE(watcher->Watches(lumetra));
    watcher->TakeChanges();

    owner.Destroy(other);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(), before) << "another window's end was reported";

    owner.Destroy(lumetra);
    EXPECT_TRUE(reports.ReachWithin(before + 1, kArrival)) << "the watched window's end was not reported";
    EXPECT_TRUE(watcher->TakeChanges().watchedWindow);
}

// Windows raises the destruction events of a process's windows as it ends, Wine does not: the
// watcher waits for the process itself.
TEST(DesktopWatcherWin32, TheWatchedWindowsOwnerEndingIsReportedAndEndsTheVouching) {
    WindowOwner owner;
    const platform::WindowHandle lumetra = owner.Create("Intro - Lumetra");
    Watching watching;
    watching.watcher->WatchWindow(lumetra);
    ASSERT_TRUE(watching.reports.ReachWithin(1, kArrival));
    watching.Settle();
    ASSERT_TRUE(watching.watcher->Watches(lumetra));

    owner.Kill();
    EXPECT_TRUE(watching.Reported()) << "killed";
    EXPECT_TRUE(watching.Settle().watchedWindow);
    EXPECT_FALSE(watching.watcher->Watches(lumetra));
}

// The hooks skip this process's own windows, so none of them is vouched for.
TEST(DesktopWatcherWin32, AWindowOfThisProcessIsNotVouchedFor) {
    const TestWindow own(L"KorvaneWindow", L"Own - Lumetra", true);
    Watching watching;
    watching.watcher->WatchWindow(own.Handle());
    ASSERT_TRUE(watching.reports.ReachWithin(1, kArrival));
    EXPECT_TRUE(watching.Settle().watchedWindow);
    EXPECT_FALSE(watching.watcher->Watches(own.Handle()));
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
    EXPECT_FALSE(watcher->Watches(lumetra));
    EXPECT_FALSE(watcher->WatchesDesktop());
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
