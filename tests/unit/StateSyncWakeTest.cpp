// The plugin's state sync brought forward by desktop changes: it watches the window it found, and
// a burst of changes costs a bounded number of syncs, never a queue of them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "plugin/LumetraPlugin.h"
#include "support/FakeDesktop.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;


// Each sync reads Lumetra's title once.
int Syncs() { return fake_desktop::TitleReadCount(); }

TEST(StateSyncWake, WatchesTheWindowItFoundAndLetsItGo) {
    fake_desktop::ShowLumetra("Intro - Lumetra");
    LumetraPlugin plugin;
    EXPECT_TRUE(test_support::WaitUntil([] { return fake_desktop::WatchedWindow() == 0x200; }));
    ASSERT_TRUE(test_support::WaitUntil([] { return fake_desktop::StartedWatchers() == 1; }));
    fake_desktop::ShowLumetra("");
    fake_desktop::FireDesktopChanges();
    EXPECT_TRUE(test_support::WaitUntil([] { return fake_desktop::WatchedWindow() == 0; }));
}

TEST(StateSyncWake, AChangeSyncsBeforeTheNextTickAndABurstCoalesces) {
    fake_desktop::ShowLumetra("Intro - Lumetra");
    LumetraPlugin plugin;
    ASSERT_TRUE(test_support::WaitUntil([] { return fake_desktop::StartedWatchers() == 1; }));
    // Right after a sweep, so that the next tick is a quarter of a second away.
    int before = Syncs();
    ASSERT_TRUE(test_support::WaitUntil([&] { return Syncs() > before; }));
    before = Syncs();
    const auto firedAt = Clock::now();
    fake_desktop::FireDesktopChanges();
    ASSERT_TRUE(test_support::WaitUntil([&] { return Syncs() > before; }));
    const auto firstSync = Clock::now() - firedAt;
    std::printf("one change to its sync: %.1f ms\n",
                std::chrono::duration<double, std::milli>(firstSync).count());
    EXPECT_LT(firstSync, 200ms);

    std::this_thread::sleep_for(20ms);
    before = Syncs();
    const auto burstStart = Clock::now();
    fake_desktop::FireDesktopChanges(1000);
    const auto burst = Clock::now() - burstStart;
    std::this_thread::sleep_for(50ms);
    const int syncs = Syncs() - before;
    const double burstMs = std::chrono::duration<double, std::milli>(burst).count();
    std::printf("1000 changes in %.1f ms: %d syncs\n", burstMs, syncs);
    EXPECT_GE(syncs, 1);
    // At most one per wake gap while the burst lasts, one after it, and a tick or two.
    EXPECT_LE(syncs, burstMs / CallbackTimer::kWakeGap.count() + 4);
    EXPECT_LE(syncs, 20);
}

// With a watch that vouches for Lumetra's window, the sweeps read its title only after a change.
// Reads of Lumetra's window other than the full scans' (each of which reads its title once).
int WindowReads() { return fake_desktop::TitleReadCount() - fake_desktop::EnumerationCount(); }

TEST(StateSyncWake, AWatchedWindowIsReadOnlyAfterAChange) {
    fake_desktop::ShowLumetra("Intro - Lumetra");
    fake_desktop::TrustWatch(true);
    {
        LumetraPlugin plugin;
        ASSERT_TRUE(test_support::WaitUntil([] { return fake_desktop::StartedWatchers() == 1; }));
        // The first sync, on the timer's thread, names the window to watch.
        ASSERT_TRUE(test_support::WaitUntil([] { return fake_desktop::WatchedWindow() == 0x200u; }));
        fake_desktop::FireDesktopChanges();  // the watch in place
        std::this_thread::sleep_for(100ms);
        int reads = WindowReads();
        std::this_thread::sleep_for(600ms);  // two sweeps or more
        EXPECT_EQ(WindowReads(), reads);

        fake_desktop::ShowLumetra("Live - Lumetra");
        fake_desktop::FireDesktopChanges();
        EXPECT_TRUE(test_support::WaitUntil([&] { return WindowReads() == reads + 1; }, 200ms));
        std::this_thread::sleep_for(600ms);
        EXPECT_EQ(WindowReads(), reads + 1);
    }
    fake_desktop::TrustWatch(false);
}

TEST(StateSyncWake, TheWatcherRunsAsLongAsThePlugin) {
    fake_desktop::ShowLumetra("Intro - Lumetra");
    {
        LumetraPlugin plugin;
        EXPECT_EQ(fake_desktop::StartedWatchers(), 1);
    }
    EXPECT_EQ(fake_desktop::StartedWatchers(), 0);
}

TEST(StateSyncWake, DestroyedWhileChangesKeepComing) {
    fake_desktop::ShowLumetra("Intro - Lumetra");
    std::atomic<bool> firing{true};
    std::thread desktop([&] {
        while (firing) fake_desktop::FireDesktopChanges();
    });
    for (int i = 0; i < 10; ++i) {
        LumetraPlugin plugin;
        std::this_thread::sleep_for(i % 2 ? 1ms : 20ms);
    }
    firing = false;
    desktop.join();
}

}  // namespace
