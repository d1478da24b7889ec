// The desktop watcher against a real X server: what it reports, what it leaves out, and moving
// its close watch from one window to another.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "platform/Desktop.h"

namespace {

using namespace std::chrono_literals;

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

class Watcher : public testing::Test {
protected:
    void SetUp() override {
        lumetra.emplace("Intro - Lumetra");
        watcher->Start(reports.Callback());
        watcher->WatchWindow(lumetra->Handle());
        // Once the watch is in place, a report says so.
        ASSERT_TRUE(reports.After(0));
        seen = reports.Settled();
        ASSERT_TRUE(watcher->Watches(lumetra->Handle()));
    }

    X11TestWindows desktop;
    std::optional<LumetraWindow> lumetra;
    Reports reports;
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
    const std::unique_ptr<platform::DesktopWatcher> watcher = backend->NewWatcher();  // stopped before `reports` goes
    int seen = 0;
};

TEST_F(Watcher, ReportsATitleChangeOfTheWatchedWindow) {
    for (const char* title : {"Live - Lumetra", "Live - Lumetra [Stream]", "Ende - Lumetra"}) {
        lumetra->SetTitle(title);
        EXPECT_TRUE(reports.After(seen)) << title;
        seen = reports.Settled();
    }
}

TEST_F(Watcher, ReportsNewTopLevelWindowsAndTheWatchedWindowsEnd) {
    desktop.Create(false);
    desktop.Sync();
    EXPECT_TRUE(reports.After(seen)) << "created";
    seen = reports.Settled();

    lumetra.reset();
    EXPECT_TRUE(reports.After(seen)) << "destroyed";
}

TEST_F(Watcher, OtherWindowsTitlesEndsAndMovesAreNotReported) {
    const auto other = desktop.Create();
    desktop.Sync();
    seen = reports.Settled();
    desktop.SetNetWmName(other, "Other - Lumetra");
    desktop.Raise(other);
    desktop.Destroy(other);
    desktop.Sync();
    EXPECT_FALSE(reports.After(seen, 300ms));
}

TEST_F(Watcher, TheCloseWatchMovesToTheWindowNamed) {
    LumetraWindow second("Second - Lumetra");
    seen = reports.Settled();
    watcher->WatchWindow(second.Handle());
    EXPECT_TRUE(reports.After(seen)) << "the new watch in place";
    seen = reports.Settled();
    EXPECT_TRUE(watcher->Watches(second.Handle()));
    EXPECT_FALSE(watcher->Watches(lumetra->Handle()));

    lumetra->SetTitle("Old - Lumetra");
    EXPECT_FALSE(reports.After(seen, 300ms)) << "the old window is no longer watched";
    second.SetTitle("New - Lumetra");
    EXPECT_TRUE(reports.After(seen)) << "the new one is";
    seen = reports.Settled();

    watcher->WatchWindow(0);
    EXPECT_FALSE(watcher->Watches(second.Handle()));
    std::this_thread::sleep_for(200ms);  // for the thread to let it go
    second.SetTitle("Unwatched - Lumetra");
    EXPECT_FALSE(reports.After(seen, 300ms));
}

TEST_F(Watcher, AWindowGoneBeforeItsWatchIsReportedAndNotVouchedFor) {
    const auto gone = desktop.Create();
    desktop.Destroy(gone);
    desktop.Sync();
    seen = reports.Settled();
    watcher->WatchWindow(gone);
    EXPECT_TRUE(reports.After(seen));
    EXPECT_FALSE(watcher->Watches(gone));
}

// A Lumetra that restarts at once may get its old window's id back from the server; the owner,
// which never saw the window gone, goes on naming that id, and its new window must be watched.
TEST_F(Watcher, AWindowRecreatedWithTheSameIdIsWatchedAgain) {
    const platform::WindowHandle old = lumetra->Handle();
    lumetra.reset();
    EXPECT_TRUE(reports.After(seen)) << "destroyed";
    seen = reports.Settled();
    EXPECT_FALSE(watcher->Watches(old));

    lumetra.emplace("Again - Lumetra");
    if (lumetra->Handle() != old) GTEST_SKIP() << "the server gave the new window another id";
    watcher->WatchWindow(old);
    EXPECT_TRUE(reports.After(seen)) << "created";
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!watcher->Watches(old) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(watcher->Watches(old));
    seen = reports.Settled();
    lumetra->SetTitle("Live - Lumetra");
    EXPECT_TRUE(reports.After(seen)) << "a title change of the new window";
}

TEST_F(Watcher, StopsPromptlyAndReportsNothingAfterwards) {
    const auto start = std::chrono::steady_clock::now();
    watcher->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(watcher->Watches(lumetra->Handle()));
    seen = reports.Count();
    lumetra->SetTitle("Late - Lumetra");
    EXPECT_FALSE(reports.After(seen, 200ms));
    watcher->Start(reports.Callback());  // and it starts again, watching the same window
    EXPECT_TRUE(reports.After(seen));
    seen = reports.Settled();
    EXPECT_TRUE(watcher->Watches(lumetra->Handle()));
    lumetra->SetTitle("Again - Lumetra");
    EXPECT_TRUE(reports.After(seen));
}

}  // namespace
