#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "TestWindows.h"
#include "bridge/AppWindow.h"
#include "platform/Desktop.h"

namespace {

using platform::WindowHandle;

std::vector<WindowHandle> AllWindows() {
    std::vector<WindowHandle> windows;
    platform::EnumerateTopLevelWindows([&windows](WindowHandle window) {
        windows.push_back(window);
        return true;
    });
    return windows;
}

TEST(EnumerateTopLevelWindows, IncludesHiddenWindowsAndStopsWhenTheVisitorSaysSo) {
    TestWindow hidden(L"LumetraTestPlain", L"hidden", false);
    TestWindow shown(L"LumetraTestPlain", L"shown", true);

    const std::vector<WindowHandle> windows = AllWindows();
    const auto hiddenAt = std::find(windows.begin(), windows.end(), hidden.Handle());
    ASSERT_NE(hiddenAt, windows.end());
    EXPECT_NE(std::find(windows.begin(), windows.end(), shown.Handle()), windows.end());

    std::size_t visits = 0;
    platform::EnumerateTopLevelWindows([&](WindowHandle window) {
        ++visits;
        return window != hidden.Handle();
    });
    EXPECT_EQ(visits, static_cast<std::size_t>(hiddenAt - windows.begin()) + 1);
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
        EXPECT_EQ(platform::GetWindowClassName(window.Handle()), "KorvaneWindow");
    }
}

TEST(GetWindowTitle, AWindowThatIsGoneReadsAsEmpty) {
    WindowHandle gone = 0;
    {
        TestWindow window(L"KorvaneWindow", L"Intro - Lumetra", false);
        gone = window.Handle();
    }
    EXPECT_EQ(platform::GetWindowClassName(gone), "");
    EXPECT_EQ(platform::GetWindowTitle(gone), "");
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
    platform::SendCopyData(receiver.Handle(), 101, path);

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
    platform::SendCopyData(receiver.Handle(), 101, "C:\\Temp\\lmsd1.lua");
    const auto waited = std::chrono::steady_clock::now() - start;
    receiver.Release();

    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(receiver.Records().size(), 1u);
}

}  // namespace
