// The record a watcher keeps between two takes: each window once, bounded, and a look at the
// whole desktop standing in for any list.

#include <gtest/gtest.h>

#include <vector>

#include "platform/DesktopChangeLog.h"

namespace {

using platform::DesktopChangeLog;
using platform::WindowHandle;

TEST(DesktopChangeLog, KeepsEachWindowOnceInTheOrderFirstSeenAndStartsAfreshWhenTaken) {
    DesktopChangeLog log;
    // Duplicates are dropped, and first sight fixes the order, giving {0x30, 0x10, 0x20}.
    for (WindowHandle window : {0x30, 0x10, 0x30, 0x20, 0x10}) log.Window(window);
    log.WatchedWindow();
    platform::DesktopChanges changes = log.Take();
    EXPECT_EQ(changes.windows, (std::vector<WindowHandle>{0x30, 0x10, 0x20}));
    EXPECT_TRUE(changes.watchedWindow);
    EXPECT_FALSE(changes.everything);

    // Take empties the log, so a second take right after it reports nothing.
    changes = log.Take();
    EXPECT_TRUE(changes.windows.empty());
    EXPECT_FALSE(changes.watchedWindow);
}

TEST(DesktopChangeLog, ALookAtEverythingReplacesTheListBeforeAndAfterIt) {
    DesktopChangeLog log;
    log.Window(0x10);
    // Once the whole desktop is flagged, the window logged before it and the one logged after it
    // are both left out of the take.
    log.Everything();
    log.Window(0x20);
    const platform::DesktopChanges changes = log.Take();
    EXPECT_TRUE(changes.everything);
    EXPECT_TRUE(changes.windows.empty());
}

TEST(DesktopChangeLog, PastItsBoundTheListBecomesALookAtEverything) {
    DesktopChangeLog log;
    // Exactly kMaxWindows distinct windows still come back as a list; one more turns the take into
    // everything, with an empty list.
    for (WindowHandle window = 1; window <= DesktopChangeLog::kMaxWindows; ++window) log.Window(window);
    platform::DesktopChanges changes = log.Take();
    EXPECT_FALSE(changes.everything);
    EXPECT_EQ(changes.windows.size(), DesktopChangeLog::kMaxWindows);

    for (WindowHandle window = 1; window <= DesktopChangeLog::kMaxWindows + 1; ++window) log.Window(window);
    changes = log.Take();
    EXPECT_TRUE(changes.everything);
    EXPECT_TRUE(changes.windows.empty());
}

}  // namespace
