// The plugin's state sync brought forward by desktop changes: the bridge watches the window the
// sweep found, and a burst of changes costs a bounded number of syncs, never a queue of them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "bridge/LumetraBridge.h"
#include "plugin/LumetraPlugin.h"
#include "support/FakeDesktop.h"
#include "support/RecordingOutbound.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::WaitUntil;

// A sweep this far away never comes during a test: every sync after the first is a wake's.
constexpr std::chrono::milliseconds kNoTick = std::chrono::hours(1);

class StateSyncWake : public testing::Test {
protected:
    StateSyncWake() {
        desktop.ShowLumetra("Intro - Lumetra");
        timing.fullScan = kNoTick;
    }

    void Start() {
        bridge = std::make_unique<LumetraBridge>(desktop, folders.Plugin(), timing, folders.Temp());
        plugin = std::make_unique<LumetraPlugin>(*bridge, outbound, DeckWords{}, timing);
    }
    void Stop() {
        plugin.reset();
        bridge.reset();
    }

    // Each sync reads Lumetra's title once, as long as the watch is not trusted.
    int Syncs() { return desktop.TitleReadCount(); }
    // Reads of Lumetra's window other than the full scans' (each of which reads its title once).
    int WindowReads() { return desktop.TitleReadCount() - desktop.EnumerationCount(); }
    // With the states resent at every sweep, each sweep sets the state of every visible scene key:
    // with one key, this counts sweeps.
    int Sweeps() {
        int sweeps = 0;
        for (const std::string& message : outbound.Messages()) {
            if (message.find("\"setState\"") != std::string::npos) ++sweeps;
        }
        return sweeps;
    }

    FakeDesktop desktop;
    TestFolders folders;
    RecordingOutbound outbound;
    Timing timing;
    std::unique_ptr<LumetraBridge> bridge;
    std::unique_ptr<LumetraPlugin> plugin;  // goes before the bridge it uses
};

TEST_F(StateSyncWake, WatchesTheWindowItFoundAndLetsItGo) {
    timing.sweep = kNoTick;
    Start();
    EXPECT_TRUE(WaitUntil([&] { return desktop.WatchedWindow() == 0x200; }));
    EXPECT_EQ(desktop.StartedWatchers(), 1);
    desktop.ShowLumetra("");
    desktop.FireDesktopChanges();
    EXPECT_TRUE(WaitUntil([&] { return desktop.WatchedWindow() == 0; }));
}

TEST_F(StateSyncWake, AChangeSyncsWithoutWaitingForTheSweepAndABurstCoalesces) {
    timing.sweep = kNoTick;
    Start();
    ASSERT_EQ(desktop.StartedWatchers(), 1);
    ASSERT_TRUE(WaitUntil([&] { return Syncs() >= 1; }));  // the sweep's first call, at the start
    int before = Syncs();
    const auto firedAt = Clock::now();
    desktop.FireDesktopChanges();
    ASSERT_TRUE(WaitUntil([&] { return Syncs() > before; }));
    std::printf("one change to its sync: %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - firedAt).count());

    std::this_thread::sleep_for(20ms);
    before = Syncs();
    const auto burstStart = Clock::now();
    desktop.FireDesktopChanges(1000);
    const auto burst = Clock::now() - burstStart;
    ASSERT_TRUE(WaitUntil([&] { return Syncs() > before; }));
    std::this_thread::sleep_for(50ms);
    const int syncs = Syncs() - before;
    const double burstMs = std::chrono::duration<double, std::milli>(burst).count();
    std::printf("1000 changes in %.1f ms: %d syncs\n", burstMs, syncs);
    // At most one per wake gap while the burst lasts, and one after it.
    EXPECT_LE(syncs, burstMs / CallbackTimer::kWakeGap.count() + 4);
    EXPECT_LE(syncs, 20);
}

// With a watch that vouches for Lumetra's window, the sweeps read its title only after a change.
TEST_F(StateSyncWake, AWatchedWindowIsReadOnlyAfterAChange) {
    desktop.TrustWatch(true);
    timing.sweep = 10ms;
    timing.quietSweep = 10ms;
    timing.stateRefresh = 1ms;
    Start();
    plugin->WillAppear("com.korvane.lumetra.scene", "key", {{"settings", {{"lm_object_name", "Intro"}}}}, "device");
    // The first sync names the window to watch; the watch in place reports once.
    ASSERT_TRUE(WaitUntil([&] { return desktop.WatchedWindow() == 0x200u; }));
    desktop.FireDesktopChanges();
    // The second sweep from now began after the report, and read the window.
    int sweeps = Sweeps();
    ASSERT_TRUE(WaitUntil([&] { return Sweeps() >= sweeps + 2; }));
    const int reads = WindowReads();
    sweeps = Sweeps();
    ASSERT_TRUE(WaitUntil([&] { return Sweeps() >= sweeps + 5; }));
    EXPECT_EQ(WindowReads(), reads);

    desktop.ShowLumetra("Live - Lumetra");
    desktop.FireDesktopChanges();
    EXPECT_TRUE(WaitUntil([&] { return WindowReads() == reads + 1; }));
    sweeps = Sweeps();
    ASSERT_TRUE(WaitUntil([&] { return Sweeps() >= sweeps + 5; }));
    EXPECT_EQ(WindowReads(), reads + 1);
    EXPECT_EQ(bridge->LatestState().sceneName, "Live");
}

TEST_F(StateSyncWake, TheWatcherRunsAsLongAsThePlugin) {
    Start();
    EXPECT_EQ(desktop.StartedWatchers(), 1);
    plugin.reset();
    EXPECT_EQ(desktop.StartedWatchers(), 0);
}

TEST_F(StateSyncWake, DestroyedWhileChangesKeepComing) {
    timing.sweep = 5ms;
    std::atomic<bool> firing{true};
    std::thread changes([&] {
        while (firing) desktop.FireDesktopChanges();
    });
    for (int i = 0; i < 10; ++i) {
        Start();
        std::this_thread::sleep_for(i % 2 ? 1ms : 20ms);
        Stop();
    }
    firing = false;
    changes.join();
    EXPECT_EQ(desktop.StartedWatchers(), 0);
}

}  // namespace
