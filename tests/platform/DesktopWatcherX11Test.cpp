// The desktop watcher against a real X server: what it reports and names, what it leaves out,
// moving its close watch from one window to another, and resting while nothing happens.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "platform/Desktop.h"

namespace {

using namespace std::chrono_literals;
using Handles = std::vector<platform::WindowHandle>;

// Counts the watcher's reports; waits for the next one.
class Reports {
public:
    std::function<void()> Callback() {
        return [this] {
            std::lock_guard<std::mutex> lock(mutex);
            ++count;
            arrived.notify_all();
        };
    }

    int Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }

    // True once a report beyond `seen` has come within `limit`.
    bool After(int seen, std::chrono::milliseconds limit = 5s) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, limit, [&] { return count > seen; });
    }

    // Waits until no report has come for `quiet`, and returns the count then.
    int Settled(std::chrono::milliseconds quiet = 100ms) {
        int last = Count();
        while (After(last, quiet)) last = Count();
        return last;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    int count = 0;
};

// A watcher of the test's display that has reported its desktop-wide watch in place.
class StartedWatcher {
public:
    explicit StartedWatcher(platform::WindowHandle watched = 0) {
        watcher->Start(reports.Callback());
        watcher->WatchWindow(watched);
        if (!reports.After(0)) throw std::runtime_error("no report once the watch was in place");
        seen = reports.Settled();
    }

    // Every report up to now has come; what they were about.
    platform::DesktopChanges Settle() {
        seen = reports.Settled();
        return watcher->TakeChanges();
    }

    // True once a report beyond the last settled one has come.
    bool Reported(std::chrono::milliseconds limit = 5s) { return reports.After(seen, limit); }

    Reports reports;
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = backend->NewWatcher();  // stopped before `reports` goes
    int seen = 0;
};

class Watcher : public testing::Test {
protected:
    void SetUp() override {
        lumetra.emplace("Intro - Lumetra");
        watching.emplace(lumetra->Handle());
        ASSERT_TRUE(watcher().Watches(lumetra->Handle()));
        ASSERT_TRUE(watcher().WatchesDesktop());
        const platform::DesktopChanges first = watching->Settle();
        EXPECT_TRUE(first.everything);
        EXPECT_TRUE(first.watchedWindow);
    }

    platform::DesktopWatcher& watcher() { return *watching->watcher; }

    X11TestWindows desktop;
    std::optional<LumetraWindow> lumetra;
    std::optional<StartedWatcher> watching;
};

TEST_F(Watcher, ReportsATitleChangeOfTheWatchedWindow) {
    for (const char* title : {"Live - Lumetra", "Live - Lumetra [Stream]", "Ende - Lumetra"}) {
        lumetra->SetTitle(title);
        EXPECT_TRUE(watching->Reported()) << title;
        const platform::DesktopChanges changes = watching->Settle();
        EXPECT_TRUE(changes.watchedWindow) << title;
        EXPECT_EQ(changes.windows, Handles{}) << title;
    }
}

TEST_F(Watcher, ReportsWindowsThatAppearOrAreShownAndTheWatchedWindowsEnd) {
    const auto hidden = desktop.Create(false);
    desktop.Sync();
    EXPECT_TRUE(watching->Reported()) << "created";
    EXPECT_TRUE(watching->Settle().everything) << "created";

    desktop.Map(hidden);
    desktop.Sync();
    EXPECT_TRUE(watching->Reported()) << "mapped later";
    EXPECT_TRUE(watching->Settle().everything) << "mapped later";

    const platform::WindowHandle watched = lumetra->Handle();
    lumetra.reset();
    EXPECT_TRUE(watching->Reported()) << "destroyed";
    EXPECT_TRUE(watching->Settle().watchedWindow) << "destroyed";
    EXPECT_FALSE(watcher().Watches(watched));
}

// A second Lumetra window that gains the marker while the first is watched is followed at once,
// whichever property says so.
TEST_F(Watcher, AnotherWindowGainingTheMarkerIsReportedByName) {
    const std::vector<std::pair<const char*, std::function<void(std::uintptr_t)>>> changes = {
        {"_NET_WM_NAME", [&](std::uintptr_t window) { desktop.SetNetWmName(window, "Zweite - Lumetra"); }},
        {"WM_NAME", [&](std::uintptr_t window) { desktop.SetWmName(window, "Second - Lumetra"); }},
        {"WM_CLASS",
         [&](std::uintptr_t window) {
             desktop.SetWmClass(window, std::string("korvane\0KorvaneWindow\0", 22));
         }},
    };
    for (const auto& [property, change] : changes) {
        const auto other = desktop.Create();
        desktop.Sync();
        watching->Settle();
        change(other);
        desktop.Sync();
        EXPECT_TRUE(watching->Reported()) << property;
        const platform::DesktopChanges seen = watching->Settle();
        EXPECT_EQ(seen.windows, Handles{other}) << property;
        EXPECT_FALSE(seen.watchedWindow) << property;
        EXPECT_FALSE(seen.everything) << property;
    }

    // The stand-in's own window, which sets both titles at once.
    LumetraWindow second("Settings");
    watching->Settle();
    second.SetTitle("Second - Lumetra");
    EXPECT_TRUE(watching->Reported());
    EXPECT_EQ(watching->Settle().windows, Handles{second.Handle()});
}

TEST_F(Watcher, OtherWindowsEndsMovesAndOtherPropertiesAreNotReported) {
    const auto other = desktop.Create();
    desktop.Sync();
    watching->Settle();
    desktop.SetStringProperty(other, "WM_ICON_NAME", "Other");
    desktop.SetStringProperty(other, "_NET_WM_USER_TIME", "1234");
    desktop.Raise(other);
    desktop.Destroy(other);
    desktop.Sync();
    EXPECT_FALSE(watching->Reported(300ms));
}

TEST_F(Watcher, TheCloseWatchMovesToTheWindowNamed) {
    LumetraWindow second("Second - Lumetra");
    watching->Settle();
    watcher().WatchWindow(second.Handle());
    EXPECT_TRUE(watching->Reported()) << "the new watch in place";
    EXPECT_TRUE(watching->Settle().watchedWindow);
    EXPECT_TRUE(watcher().Watches(second.Handle()));
    EXPECT_FALSE(watcher().Watches(lumetra->Handle()));

    // The old window is followed as any other top-level window is.
    lumetra->SetTitle("Old - Lumetra");
    EXPECT_TRUE(watching->Reported());
    platform::DesktopChanges changes = watching->Settle();
    EXPECT_EQ(changes.windows, Handles{lumetra->Handle()});
    EXPECT_FALSE(changes.watchedWindow);
    second.SetTitle("New - Lumetra");
    EXPECT_TRUE(watching->Reported());
    changes = watching->Settle();
    EXPECT_TRUE(changes.watchedWindow);
    EXPECT_EQ(changes.windows, Handles{});

    watcher().WatchWindow(0);
    EXPECT_FALSE(watcher().Watches(second.Handle()));
    std::this_thread::sleep_for(200ms);  // for the thread to let it go
    watching->Settle();
    second.SetTitle("Unwatched - Lumetra");
    EXPECT_TRUE(watching->Reported());
    EXPECT_EQ(watching->Settle().windows, Handles{second.Handle()});
}

TEST_F(Watcher, AWindowGoneBeforeItsWatchIsReportedAndNotVouchedFor) {
    const auto gone = desktop.Create();
    desktop.Destroy(gone);
    desktop.Sync();
    watching->Settle();
    watcher().WatchWindow(gone);
    EXPECT_TRUE(watching->Reported());
    EXPECT_FALSE(watcher().Watches(gone));
}

// A Lumetra that restarts at once may get its old window's id back from the server; the owner,
// which never saw the window gone, goes on naming that id, and its new window must be watched.
TEST_F(Watcher, AWindowRecreatedWithTheSameIdIsWatchedAgain) {
    const platform::WindowHandle old = lumetra->Handle();
    lumetra.reset();
    EXPECT_TRUE(watching->Reported()) << "destroyed";
    watching->Settle();
    EXPECT_FALSE(watcher().Watches(old));

    lumetra.emplace("Again - Lumetra");
    if (lumetra->Handle() != old) GTEST_SKIP() << "the server gave the new window another id";
    watcher().WatchWindow(old);
    EXPECT_TRUE(watching->Reported()) << "created";
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!watcher().Watches(old) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(watcher().Watches(old));
    watching->Settle();
    lumetra->SetTitle("Live - Lumetra");
    EXPECT_TRUE(watching->Reported()) << "a title change of the new window";
    EXPECT_TRUE(watching->Settle().watchedWindow);
}

TEST_F(Watcher, StopsPromptlyAndReportsNothingAfterwards) {
    const auto start = std::chrono::steady_clock::now();
    watcher().Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(watcher().Watches(lumetra->Handle()));
    EXPECT_FALSE(watcher().WatchesDesktop());
    watching->seen = watching->reports.Count();
    lumetra->SetTitle("Late - Lumetra");
    desktop.Create();
    desktop.Sync();
    EXPECT_FALSE(watching->Reported(200ms));
    watcher().Start(watching->reports.Callback());  // and it starts again, watching the same window
    EXPECT_TRUE(watching->Reported());
    watching->Settle();
    EXPECT_TRUE(watcher().Watches(lumetra->Handle()));
    EXPECT_TRUE(watcher().WatchesDesktop());
    lumetra->SetTitle("Again - Lumetra");
    EXPECT_TRUE(watching->Reported());
}

// Windows that were there before the watch began, bare or in a window manager's frame, are
// followed as new ones are; so is a client that a window manager puts in a frame later.
TEST(WatcherFromTheStart, FollowsTheTitlesOfWindowsMadeBeforeItAndOfClientsPutInFrames) {
    X11TestWindows desktop;
    const auto bare = desktop.Create();
    const auto frame = desktop.Create();
    const auto framed = desktop.Create(true, frame);
    desktop.SetWmState(framed);
    desktop.Sync();

    StartedWatcher watching;
    EXPECT_TRUE(watching.watcher->WatchesDesktop());
    watching.Settle();
    for (const auto window : {bare, framed}) {
        desktop.SetNetWmName(window, "Intro - Lumetra");
        desktop.Sync();
        EXPECT_TRUE(watching.Reported()) << window;
        EXPECT_EQ(watching.Settle().windows, Handles{window});
    }

    // Made at the root, then framed and marked managed: as a reparenting window manager does.
    const auto client = desktop.Create(false);
    desktop.Sync();
    const auto laterFrame = desktop.Create(false);
    desktop.Reparent(client, laterFrame);
    desktop.SetWmState(client);
    desktop.Map(client);
    desktop.Map(laterFrame);
    desktop.Sync();
    EXPECT_TRUE(watching.Reported());
    EXPECT_TRUE(watching.Settle().everything);
    desktop.SetWmName(client, "Intro - Lumetra");
    desktop.Sync();
    EXPECT_TRUE(watching.Reported());
    EXPECT_EQ(watching.Settle().windows, Handles{client});
}

// The context switches of each of this process's threads, by id.
std::map<std::string, long> ContextSwitches() {
    std::map<std::string, long> switches;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        long total = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        }
        switches[task.path().filename().string()] = total;
    }
    return switches;
}

// With no Lumetra open the watcher is all the plugin runs: it must not wake while nothing happens
// (no clock, no busy loop), and must wake for a window that opens.
TEST(WatcherAtRest, SleepsWhileNothingHappensAndWakesForAWindowThatOpens) {
    X11TestWindows desktop;
    for (int i = 0; i < 20; ++i) desktop.Create();
    desktop.Sync();
    // A sanitizer's runtime starts a thread of its own with the process's first thread: let it
    // start before counting.
    std::thread([] {}).join();
    std::this_thread::sleep_for(100ms);
    const std::map<std::string, long> before = ContextSwitches();
    StartedWatcher watching;
    watching.Settle();
    std::map<std::string, long> atRest = ContextSwitches();
    for (const auto& [thread, switches] : before) atRest.erase(thread);
    ASSERT_EQ(atRest.size(), 1u) << "the watcher's thread";
    const std::string thread = atRest.begin()->first;

    std::this_thread::sleep_for(1s);
    EXPECT_EQ(ContextSwitches()[thread], atRest[thread]) << "the watcher woke while nothing happened";
    EXPECT_EQ(watching.reports.Count(), watching.seen);

    LumetraWindow lumetra("Intro - Lumetra");
    EXPECT_TRUE(watching.Reported());
    EXPECT_TRUE(watching.Settle().everything);
    EXPECT_GT(ContextSwitches()[thread], atRest[thread]);
}

}  // namespace
