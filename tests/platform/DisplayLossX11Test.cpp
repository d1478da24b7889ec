// The backend without a display, and with one that goes away while it is in use. Each case
// starts and kills X servers of its own and points DISPLAY at them.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "XvfbServer.h"
#include "platform/Desktop.h"
#include "platform/X11Connection.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::vector<std::string> ClassesOnTheDesktop(platform::Desktop& backend) {
    std::vector<std::string> classes;
    for (const platform::TopLevelWindow& window : backend.ListTopLevelWindows()) {
        classes.push_back(window.className);
    }
    return classes;
}

}  // namespace

// The backend under test, as the plugin opens it: one object for the whole case, whatever
// becomes of the displays it talks to.
class DisplayLossX11 : public testing::Test {
protected:
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
};

TEST_F(DisplayLossX11, NoDisplayMeansNoWindowsAndNoWaiting) {
    XvfbServer deadServer;
    deadServer.Kill();
    const std::string displayOfADeadServer = deadServer.Display();
    const std::optional<std::string> displays[] = {std::nullopt, displayOfADeadServer, ":not-a-number"};
    for (const auto& display : displays) {
        SCOPED_TRACE(display.value_or("DISPLAY unset"));
        if (display) {
            setenv("DISPLAY", display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        const auto start = Clock::now();
        EXPECT_TRUE(ClassesOnTheDesktop(*backend).empty());
        EXPECT_EQ(backend->GetWindowTitle(0x200001), "");
        EXPECT_EQ(backend->GetWindowClassAndTitle(0x200001).className, "");
        EXPECT_EQ(backend->SendCopyData(0x200001, 101, "/tmp/lmsd1.lua", milliseconds(3000)),
                  platform::CopyDataResult::WindowGone);
        EXPECT_LT(Clock::now() - start, milliseconds(2000));
        EXPECT_THROW(LumetraWindow("Intro - Lumetra"), std::runtime_error);
    }
}

// A write that races with the server's death raises SIGPIPE on the writing thread; that race is
// too narrow to hit on purpose, so the guard around the backend's X calls is shown one directly.
TEST_F(DisplayLossX11, ASigpipeWhileTalkingToTheServerIsDiscarded) {
    {
        const x11::SigpipeGuard guard;
        pthread_kill(pthread_self(), SIGPIPE);
    }
    sigset_t blocked;
    pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    EXPECT_FALSE(sigismember(&blocked, SIGPIPE));
}

TEST_F(DisplayLossX11, ScansSurviveTheDisplayGoingAwayAndUseTheNextOne) {
    std::optional<XvfbServer> first(std::in_place);
    setenv("DISPLAY", first->Display().c_str(), 1);
    X11TestWindows firstDesktop;
    firstDesktop.SetWmClass(firstDesktop.Create(), std::string("app\0Editor\0", 11));
    firstDesktop.Sync();
    ASSERT_EQ(ClassesOnTheDesktop(*backend), std::vector<std::string>{"Editor"});

    // Scanners run on while the server dies; every scan begun after its death finds nothing.
    constexpr int kThreads = 3;
    constexpr int kScansAfterDeath = 20;
    std::atomic<bool> dead{false};
    std::atomic<int> windowsAfterDeath{0};
    std::vector<std::thread> scanners;
    for (int t = 0; t < kThreads; ++t) {
        scanners.emplace_back([&] {
            for (int after = 0; after < kScansAfterDeath;) {
                const bool begunAfterDeath = dead;
                const std::size_t found = ClassesOnTheDesktop(*backend).size();
                if (begunAfterDeath) {
                    windowsAfterDeath += static_cast<int>(found);
                    ++after;
                }
            }
        });
    }
    std::this_thread::sleep_for(milliseconds(200));
    const auto killedAt = Clock::now();
    first->Kill();
    dead = true;
    for (std::thread& scanner : scanners) scanner.join();
    EXPECT_EQ(windowsAfterDeath.load(), 0);
    EXPECT_LT(Clock::now() - killedAt, milliseconds(5000));

    XvfbServer second;
    setenv("DISPLAY", second.Display().c_str(), 1);
    X11TestWindows secondDesktop;
    secondDesktop.SetWmClass(secondDesktop.Create(), std::string("app\0Viewer\0", 11));
    secondDesktop.Sync();
    EXPECT_EQ(ClassesOnTheDesktop(*backend), std::vector<std::string>{"Viewer"});
}

TEST_F(DisplayLossX11, ASenderWaitingForAnAnswerReturnsWhenTheDisplayDies) {
    XvfbServer server;
    setenv("DISPLAY", server.Display().c_str(), 1);
    const LumetraWindow unresponsive("Intro - Lumetra");  // never processes its events

    std::thread killer([&] {
        std::this_thread::sleep_for(milliseconds(300));
        server.Kill();
    });
    const auto start = Clock::now();
    // Far beyond the kill: only the display's death ends the wait early.
    const platform::CopyDataResult result =
        backend->SendCopyData(unresponsive.Handle(), 101, "/tmp/lmsd1.lua", milliseconds(10000));
    const auto took = Clock::now() - start;
    killer.join();
    EXPECT_EQ(result, platform::CopyDataResult::WindowGone);
    EXPECT_LT(took, milliseconds(2500));
}

namespace {

int ThreadsOfThisProcess() {
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

bool WaitForThreads(int count, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (ThreadsOfThisProcess() != count) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

}  // namespace

// The sweep goes on without the watcher: its thread ends (quietly without a display, with one
// last report when the display dies, made once nothing is vouched for), and stopping it costs
// nothing.
TEST_F(DisplayLossX11, AWatcherEndsWithoutADisplayOrWhenItDies) {
    unsetenv("DISPLAY");
    // A sanitizer's runtime starts a thread of its own with the process's first thread: let it
    // start before counting.
    std::thread([] {}).join();
    std::this_thread::sleep_for(milliseconds(100));
    const int idle = ThreadsOfThisProcess();
    std::atomic<int> reports{0};
    {
        const std::unique_ptr<platform::DesktopWatcher> watcher = backend->NewWatcher();
        watcher->Start([&] { ++reports; });
        watcher->WatchWindow(0x200001);
        EXPECT_TRUE(WaitForThreads(idle, milliseconds(2000)));
        EXPECT_FALSE(watcher->WatchesDesktop());
    }

    XvfbServer server;
    setenv("DISPLAY", server.Display().c_str(), 1);
    X11TestWindows desktop;
    const auto window = desktop.Create();
    desktop.Sync();
    const std::unique_ptr<platform::DesktopWatcher> watcher = backend->NewWatcher();
    std::atomic<bool> watchedAtLastReport{false};
    std::atomic<bool> desktopWatchedAtLastReport{false};
    watcher->Start([&] {
        watchedAtLastReport = watcher->Watches(window);
        desktopWatchedAtLastReport = watcher->WatchesDesktop();
        ++reports;
    });
    watcher->WatchWindow(window);  // reported once the watch is in place
    const auto deadline = Clock::now() + milliseconds(5000);
    while (!watchedAtLastReport && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(watchedAtLastReport);
    EXPECT_EQ(ThreadsOfThisProcess(), idle + 1);
    EXPECT_TRUE(watcher->Watches(window));
    EXPECT_TRUE(watcher->WatchesDesktop());

    const int beforeDeath = reports;
    server.Kill();
    EXPECT_TRUE(WaitForThreads(idle, milliseconds(5000)));
    // Nobody would report a change any more, and the last report says so.
    EXPECT_FALSE(watcher->Watches(window));
    EXPECT_FALSE(watcher->WatchesDesktop());
    EXPECT_GT(reports, beforeDeath);
    EXPECT_FALSE(watchedAtLastReport);
    EXPECT_FALSE(desktopWatchedAtLastReport);
    EXPECT_TRUE(watcher->TakeChanges().everything);
    const int afterDeath = reports;
    watcher->WatchWindow(0x200001);
    const auto start = Clock::now();
    watcher->Stop();
    EXPECT_LT(Clock::now() - start, milliseconds(1000));
    EXPECT_EQ(reports, afterDeath);
}
