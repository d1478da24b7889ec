// The remembered Lumetra window: a look reads that one window while it still is Lumetra's, and
// scans the whole desktop when it is not, when none is remembered, and every few seconds.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bridge/AppWindow.h"
#include "log/StandardOutputEcho.h"
#include "support/FakeDesktop.h"

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

constexpr std::chrono::milliseconds kFullScanEvery{5000};

const FakeDesktop::Window kEditor{0x100, "Editor", "Notes - Lumetra"};

class Memory : public testing::Test {
protected:
    // A look at `at` past the first; returns how many full scans it made.
    int LookAt(std::chrono::milliseconds at, AppWindowInfo* result = nullptr) {
        const int before = desktop.EnumerationCount();
        const AppWindowInfo info = memory.Look(start + at);
        if (result) *result = info;
        return desktop.EnumerationCount() - before;
    }

    FakeDesktop desktop;
    AppWindowMemory memory{desktop, kFullScanEvery};
    const AppWindowMemory::Clock::time_point start = AppWindowMemory::Clock::now();
};

TEST_F(Memory, ReadsOnlyTheRememberedWindowWhileItIsLumetrasAndSeesItsNewTitle) {
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Intro - Lumetra"}});
    AppWindowInfo info;
    EXPECT_EQ(LookAt(0ms, &info), 1);
    EXPECT_EQ(info.window, 0x200u);
    EXPECT_EQ(memory.Remembered(), 0x200u);

    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Live - Lumetra [Stream| Record ]"}});
    const int titleReads = desktop.TitleReadCount();
    EXPECT_EQ(LookAt(100ms, &info), 0);
    EXPECT_EQ(desktop.TitleReadCount() - titleReads, 1);
    EXPECT_EQ(info.window, 0x200u);
    EXPECT_EQ(info.sceneName, "Live");
    EXPECT_EQ(info.outputNames, (Names{"Stream", "Record"}));
    EXPECT_EQ(LookAt(1900ms), 0);
}

// What the full scan finds once the remembered window is no longer Lumetra's.
TEST_F(Memory, DropsAWindowThatWentOrNoLongerMatches) {
    struct Case {
        const char* what;
        std::vector<FakeDesktop::Window> after;
        platform::WindowHandle found;
        const char* scene;
    };
    const Case cases[] = {
        {"closed", {kEditor}, 0, ""},
        {"closed, another one later", {kEditor, {0x300, "KorvaneWindow", "B - Lumetra"}}, 0x300, "B"},
        {"title without the marker",
         {kEditor, {0x200, "KorvaneWindow", "Settings"}, {0x300, "KorvaneWindow", "B - Lumetra"}},
         0x300,
         "B"},
        {"other class", {kEditor, {0x200, "KorvaneWindow2", "A - Lumetra"}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppWindowMemory fresh(desktop, kFullScanEvery);
        desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "A - Lumetra"}});
        ASSERT_EQ(fresh.Look(start).window, 0x200u);
        desktop.SetWindows(c.after);
        const int before = desktop.EnumerationCount();
        const AppWindowInfo info = fresh.Look(start + 10ms);
        EXPECT_EQ(desktop.EnumerationCount() - before, 1);
        EXPECT_EQ(info.window, c.found);
        EXPECT_EQ(info.sceneName, c.scene);
        EXPECT_EQ(fresh.Remembered(), c.found);
    }
}

TEST_F(Memory, TheSafetyScanFindsASecondLumetraWindowPlacedBeforeTheRememberedOne) {
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Second - Lumetra"}});
    ASSERT_EQ(LookAt(0ms), 1);
    desktop.SetWindows(
        {{0x050, "KorvaneWindow", "First - Lumetra"}, kEditor, {0x200, "KorvaneWindow", "Second - Lumetra"}});
    AppWindowInfo info;
    EXPECT_EQ(LookAt(kFullScanEvery - 1ms, &info), 0);
    EXPECT_EQ(info.sceneName, "Second");

    EXPECT_EQ(LookAt(kFullScanEvery, &info), 1);
    EXPECT_EQ(info.window, 0x050u);
    EXPECT_EQ(info.sceneName, "First");
    EXPECT_EQ(info.window, ScanAppWindow(desktop).window);
    // Counted afresh from that scan.
    EXPECT_EQ(LookAt(kFullScanEvery + 100ms), 0);
}

TEST_F(Memory, WithoutLumetraEveryLookScansSoItIsFoundAtOnce) {
    desktop.SetWindows({kEditor});
    EXPECT_EQ(LookAt(0ms), 1);
    EXPECT_EQ(LookAt(10ms), 1);
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Intro - Lumetra"}});
    AppWindowInfo info;
    EXPECT_EQ(LookAt(20ms, &info), 1);
    EXPECT_EQ(info.window, 0x200u);
    EXPECT_EQ(LookAt(30ms), 0);
}

// The sweep's look while a watcher vouches that Lumetra's window has not changed: no read at all,
// what the sweep last read stands (a full scan counts as a read); a look of another caller neither
// uses nor replaces it.
TEST_F(Memory, AWindowKnownUnchangedIsNotReadAgainUntilTheNextFullScan) {
    bool unchanged = true;
    const auto vouch = [&](platform::WindowHandle window) { return unchanged && window == 0x200; };
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Intro - Lumetra [Stream]"}});
    ASSERT_EQ(memory.Look(start, vouch).window, 0x200u);  // the full scan

    // Changed behind the vouching's back: what was read last stands, unasked.
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Live - Lumetra"}});
    const int reads = desktop.TitleReadCount();
    const int scans = desktop.EnumerationCount();
    AppWindowInfo info = memory.Look(start + 20ms, vouch);
    EXPECT_EQ(info.window, 0x200u);
    EXPECT_EQ(info.sceneName, "Intro");
    EXPECT_EQ(info.outputNames, Names{"Stream"});
    EXPECT_EQ(desktop.TitleReadCount(), reads);
    EXPECT_EQ(desktop.EnumerationCount(), scans);

    EXPECT_EQ(memory.Look(start + 30ms).sceneName, "Live");  // another caller reads
    EXPECT_EQ(memory.Look(start + 40ms, vouch).sceneName, "Intro");

    unchanged = false;
    EXPECT_EQ(memory.Look(start + 50ms, vouch).sceneName, "Live");
    EXPECT_EQ(desktop.TitleReadCount(), reads + 2);
    unchanged = true;
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Outro - Lumetra"}});
    EXPECT_EQ(memory.Look(start + 60ms, vouch).sceneName, "Live");
    // The full scan comes all the same, and the title with it.
    EXPECT_EQ(LookAt(kFullScanEvery, &info), 1);
    EXPECT_EQ(info.sceneName, "Outro");
}

// The output names go to standard output when the sweep reads the title, not again while the
// title it read stands; what the keys get is the same either way.
TEST_F(Memory, ATitleThatStandsIsNotEchoedAgain) {
    const auto vouch = [](platform::WindowHandle) { return true; };
    const auto never = [](platform::WindowHandle) { return false; };
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "Intro - Lumetra [Stream| Record ]"}});
    const auto echoed = [](const std::function<AppWindowInfo()>& look, AppWindowInfo* info) {
        StandardOutputEcho::Process().Flush(std::chrono::seconds(10));  // what earlier tests echoed
        testing::internal::CaptureStdout();
        *info = look();
        StandardOutputEcho::Process().Flush(std::chrono::seconds(10));  // the echo writes on a thread of its own
        return testing::internal::GetCapturedStdout();
    };
    AppWindowInfo scanned, read, kept;
    EXPECT_EQ(echoed([&] { return memory.Look(start, vouch); }, &scanned), "Stream\nRecord\n");
    EXPECT_EQ(echoed([&] { return memory.Look(start + 10ms, never); }, &read), "Stream\nRecord\n");
    EXPECT_EQ(echoed([&] { return memory.Look(start + 20ms, vouch); }, &kept), "");
    for (const AppWindowInfo* info : {&scanned, &read, &kept}) {
        EXPECT_EQ(info->window, 0x200u);
        EXPECT_EQ(info->sceneName, "Intro");
        EXPECT_EQ(info->outputNames, (Names{"Stream", "Record"}));
    }
}

// Several threads look at once (the sweep, a key press, an inspector) while Lumetra changes.
TEST_F(Memory, ConcurrentLooksAgreeWithTheDesktop) {
    desktop.SetWindows({kEditor, {0x200, "KorvaneWindow", "A - Lumetra"}});
    std::vector<std::thread> lookers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        lookers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const AppWindowInfo info = memory.Look();
                if (info.window != 0 && info.window != 0x200 && info.window != 0x300) ++wrong;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        desktop.SetWindows({kEditor, {i % 2 ? 0x300u : 0x200u, "KorvaneWindow", "A - Lumetra"}});
    }
    for (auto& looker : lookers) looker.join();
    EXPECT_EQ(wrong, 0);
    desktop.SetWindows({kEditor, {0x300, "KorvaneWindow", "A - Lumetra"}});
    EXPECT_EQ(memory.Look().window, 0x300u);
}

}  // namespace
