#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "TestWindows.h"
#include "bridge/AppWindow.h"
#include "platform/Desktop.h"

namespace {

using namespace std::chrono_literals;
using platform::CopyDataResult;
using platform::WindowHandle;

// What the plugin waits for a press to be taken by default.
constexpr std::chrono::milliseconds kBound = 3000ms;

// The class the desktop's list gives `handle`; "(not listed)" when the list does not hold it.
std::string ListedClass(const std::vector<platform::TopLevelWindow>& windows, WindowHandle handle) {
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [handle](const platform::TopLevelWindow& window) { return window.handle == handle; });
    return it == windows.end() ? "(not listed)" : it->className;
}

TEST(ListTopLevelWindows, ListsHiddenAndShownWindowsWithTheirClasses) {
    TestWindow hidden(L"LumetraTestPlain", L"hidden", false);
    TestWindow shown(L"LumetraTestShown", L"shown", true);

    const std::vector<platform::TopLevelWindow> windows = platform::OpenDesktop()->ListTopLevelWindows();
    EXPECT_EQ(ListedClass(windows, hidden.Handle()), "LumetraTestPlain");
    EXPECT_EQ(ListedClass(windows, shown.Handle()), "LumetraTestShown");
}

TEST(GetWindowTitle, ReadsTheWholeTitleAsUtf8) {
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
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
        EXPECT_EQ(desktop->GetWindowTitle(window.Handle()), title) << title.size() << " bytes";
        const platform::WindowText both = desktop->GetWindowClassAndTitle(window.Handle());
        EXPECT_EQ(both.className, "KorvaneWindow");
        EXPECT_EQ(both.title, title);
    }
}

TEST(GetWindowTitle, AWindowThatIsGoneReadsAsEmpty) {
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    WindowHandle gone = 0;
    {
        TestWindow window(L"KorvaneWindow", L"Intro - Lumetra", false);
        gone = window.Handle();
    }
    EXPECT_EQ(desktop->GetWindowTitle(gone), "");
    EXPECT_EQ(desktop->GetWindowClassAndTitle(gone).className, "");
}

TEST(ScanAppWindow, FindsLumetraAmongRealWindows) {
    TestWindow settings(L"KorvaneWindow", L"Settings", false);
    TestWindow lookalike(L"KorvaneWindow2", L"Other - Lumetra", false);
    TestWindow lumetra(L"KorvaneWindow", Widen("Überblick - Lumetra [Stream| シーン ]"), false);

    const AppWindowInfo info = ScanAppWindow(*platform::OpenDesktop());
    EXPECT_EQ(info.window, lumetra.Handle());
    EXPECT_EQ(info.sceneName, "Überblick");
    EXPECT_EQ(info.outputNames, (std::vector<std::string>{"Stream", "シーン"}));
}

TEST(SendCopyData, HandsOverTheExactBytesAndReturnsAfterTheHandler) {
    CopyDataReceiver receiver(L"LumetraTestReceiver", L"receiver");
    const std::string path = "C:\\Users\\Jürgen\\AppData\\Local\\Temp\\シーン\\lmsd42.lua";
    EXPECT_EQ(platform::OpenDesktop()->SendCopyData(receiver.Handle(), 101, path, kBound),
              CopyDataResult::Taken);

    // Nothing to wait for: the record must already be there when the call returns.
    const std::vector<CopyDataRecord> records = receiver.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwData, 101u);
    EXPECT_EQ(records[0].bytes, path);
}

// The window procedure's result is the window's answer: FALSE is a no (scripting off in Lumetra).
TEST(SendCopyData, AWindowThatAnswersFalseDeclines) {
    CopyDataReceiver receiver(L"LumetraTestReceiver", L"receiver");
    receiver.Answer(FALSE);
    EXPECT_EQ(platform::OpenDesktop()->SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd1.lua", kBound),
              CopyDataResult::Declined);
    EXPECT_EQ(receiver.Records().size(), 1u);
}

TEST(SendCopyData, GivesUpOnAWindowThatStopsAnsweringAfterTheBound) {
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    CopyDataReceiver receiver(L"LumetraTestReceiver", L"receiver");
    receiver.Hang();
    // Shorter than the plugin's default, so that the wait is seen to be the caller's bound.
    const auto bound = 1000ms;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop->SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd1.lua", bound),
              CopyDataResult::TimedOut);
    const auto waited = std::chrono::steady_clock::now() - start;

    // Once the window has not pumped messages for 5 s it counts as hung: SMTO_ABORTIFHUNG gives
    // up without waiting for the bound, with its own error (or none).
    std::this_thread::sleep_until(start + std::chrono::milliseconds(6000));
    const auto againAt = std::chrono::steady_clock::now();
    EXPECT_EQ(desktop->SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd2.lua", kBound),
              CopyDataResult::TimedOut);
    const auto waitedAgain = std::chrono::steady_clock::now() - againAt;
    receiver.Release();

    // The timer may fire a tick early; a wait of the plugin's default 3 s would be beyond.
    EXPECT_GE(waited, bound - 100ms);
    EXPECT_LT(waited, 2500ms);
    EXPECT_LT(waitedAgain, std::chrono::seconds(2));  // 0 to 10 ms under Wine 8
    EXPECT_EQ(receiver.Records().size(), 1u);
}

TEST(SendCopyData, ReportsAWindowThatIsGoneOrGoesAwayDuringTheWait) {
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    WindowHandle gone = 0;
    {
        TestWindow window(L"LumetraTestPlain", L"gone", false);
        gone = window.Handle();
    }
    EXPECT_EQ(desktop->SendCopyData(gone, 101, "C:\\Temp\\lmsd1.lua", kBound), CopyDataResult::WindowGone);
    EXPECT_EQ(desktop->SendCopyData(0, 101, "C:\\Temp\\lmsd1.lua", kBound), CopyDataResult::WindowGone);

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
    const CopyDataResult result = desktop->SendCopyData(closing, 101, "C:\\Temp\\lmsd2.lua", kBound);
    owner.join();
    EXPECT_EQ(result, CopyDataResult::WindowGone);
}

}  // namespace
