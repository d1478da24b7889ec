#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "TestWindows.h"
#include "bridge/AppWindow.h"
#include "platform/Desktop.h"

namespace {

using platform::CopyDataResult;
using platform::WindowHandle;

// The class the desktop's list gives `handle`; "(not listed)" when the list does not hold it.
std::string ListedClass(const std::vector<platform::TopLevelWindow>& windows, WindowHandle handle) {
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [handle](const platform::TopLevelWindow& window) { return window.handle == handle; });
    return it == windows.end() ? "(not listed)" : it->className;
}

TEST(ListTopLevelWindows, ListsHiddenAndShownWindowsWithTheirClasses) {
    TestWindow hidden(L"LumetraTestPlain", L"hidden", false);
    TestWindow shown(L"LumetraTestShown", L"shown", true);

    const std::vector<platform::TopLevelWindow> windows = platform::ListTopLevelWindows();
    EXPECT_EQ(ListedClass(windows, hidden.Handle()), "LumetraTestPlain");
    EXPECT_EQ(ListedClass(windows, shown.Handle()), "LumetraTestShown");
}

TEST(GetWindowTitle, ReadsTheWholeTitleAsUtf8) {
    std::string accents;
    for (int i = 0; i < 700; ++i) accents += "é";
    const std::string titles[] = {
        "",
        "Intro - Lumetra",
        "Überblick - Lumetra [Stream|シーン]",
        std::string(255, 'a'),  // the first buffer's capacity, less the terminator
        std::string(256, 'b'),
        accents,  // 700 UTF-16 units, 1400 bytes
    };
    for (const std::string& title : titles) {
        TestWindow window(L"KorvaneWindow", Widen(title), false);
        EXPECT_EQ(platform::GetWindowTitle(window.Handle()), title) << title.size() << " bytes";
        const platform::WindowText both = platform::GetWindowClassAndTitle(window.Handle());
        EXPECT_EQ(both.className, "KorvaneWindow");
        EXPECT_EQ(both.title, title);
    }
}

TEST(GetWindowTitle, AWindowThatIsGoneReadsAsEmpty) {
    WindowHandle gone = 0;
    {
        TestWindow window(L"KorvaneWindow", L"Intro - Lumetra", false);
        gone = window.Handle();
    }
    EXPECT_EQ(platform::GetWindowTitle(gone), "");
    EXPECT_EQ(platform::GetWindowClassAndTitle(gone).className, "");
}

TEST(ScanAppWindow, FindsLumetraAmongRealWindows) {
    TestWindow settings(L"KorvaneWindow", L"Settings", false);
    TestWindow lookalike(L"KorvaneWindow2", L"Other - Lumetra", false);
    TestWindow lumetra(L"KorvaneWindow", Widen("Überblick - Lumetra [Stream| シーン ]"), false);

    const AppWindowInfo info = ScanAppWindow();
    EXPECT_EQ(info.window, lumetra.Handle());
    EXPECT_EQ(info.sceneName, "Überblick");
    EXPECT_EQ(info.outputNames, (std::vector<std::string>{"Stream", "シーン"}));
}

TEST(SendCopyData, HandsOverTheExactBytesAndReturnsAfterTheHandler) {
    CopyDataReceiver receiver(L"LumetraTestReceiver", L"receiver");
    const std::string path = "C:\\Users\\Jürgen\\AppData\\Local\\Temp\\シーン\\lmsd42.lua";
    EXPECT_EQ(platform::SendCopyData(receiver.Handle(), 101, path), CopyDataResult::Taken);

    // Nothing to wait for: the record must already be there when the call returns.
    const std::vector<CopyDataRecord> records = receiver.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwData, 101u);
    EXPECT_EQ(records[0].bytes, path);
}

TEST(SendCopyData, GivesUpOnAWindowThatStopsAnswering) {
    CopyDataReceiver receiver(L"LumetraTestReceiver", L"receiver");
    receiver.Hang();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd1.lua"),
              CopyDataResult::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;

    // Once the window has not pumped messages for 5 s it counts as hung: SMTO_ABORTIFHUNG gives
    // up without waiting for the bound, with its own error (or none).
    std::this_thread::sleep_until(start + std::chrono::milliseconds(6000));
    const auto againAt = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd2.lua"),
              CopyDataResult::TimedOut);
    const auto waitedAgain = std::chrono::steady_clock::now() - againAt;
    receiver.Release();

    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_LT(waitedAgain, std::chrono::seconds(2));  // 0 to 10 ms under Wine 8
    EXPECT_EQ(receiver.Records().size(), 1u);
}

TEST(SendCopyData, ReportsAWindowThatIsGoneOrGoesAwayDuringTheWait) {
    WindowHandle gone = 0;
    {
        TestWindow window(L"LumetraTestPlain", L"gone", false);
        gone = window.Handle();
    }
    EXPECT_EQ(platform::SendCopyData(gone, 101, "C:\\Temp\\lmsd1.lua"), CopyDataResult::WindowGone);
    EXPECT_EQ(platform::SendCopyData(0, 101, "C:\\Temp\\lmsd1.lua"), CopyDataResult::WindowGone);

    // The window's thread stops pumping messages, then destroys the window while the record
    // waits for it. Wine fails the call with ERROR_ACCESS_DENIED here: only IsWindow tells this
    // apart from a refusal between integrity levels.
    std::promise<WindowHandle> made;
    std::thread owner([&made]() noexcept {
        try {
            TestWindow window(L"LumetraTestPlain", L"closing", false);
            made.set_value(window.Handle());
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        } catch (...) {
            made.set_exception(std::current_exception());
        }
    });
    const WindowHandle closing = made.get_future().get();
    const CopyDataResult result = platform::SendCopyData(closing, 101, "C:\\Temp\\lmsd2.lua");
    owner.join();
    EXPECT_EQ(result, CopyDataResult::WindowGone);
}

}  // namespace
