// The window scan against a real X server: order, hidden and framed windows, classes and titles,
// and the bridge's ScanAppWindow finding the Lumetra stand-in's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "LumetraWindow.h"
#include "X11TestWindows.h"
#include "bridge/AppWindow.h"
#include "platform/Desktop.h"

namespace {

using Handles = std::vector<platform::WindowHandle>;

// The desktop's list, narrowed to the windows a test made itself.
Handles ListAmong(platform::Desktop& backend, const std::set<platform::WindowHandle>& mine) {
    // Keeps the backend's order, so a test can check the stacking of its own windows and ignore
    // any others on the display.
    Handles listed;
    for (const platform::TopLevelWindow& window : backend.ListTopLevelWindows()) {
        if (mine.count(window.handle)) listed.push_back(window.handle);
    }
    return listed;
}

// The class the desktop's list gives `handle`; nothing when the list does not hold it.
std::optional<std::string> ListedClass(platform::Desktop& backend, platform::WindowHandle handle) {
    // Lists the whole desktop once per call and returns the class of the first entry with that
    // handle.
    for (const platform::TopLevelWindow& window : backend.ListTopLevelWindows()) {
        if (window.handle == handle) return window.className;
    }
    return std::nullopt;
}

// Another client's changes reach the server in their own time; the plugin rescans every 250 ms.
AppWindowInfo ScanUntil(platform::Desktop& backend, const std::function<bool(const AppWindowInfo&)>& wanted) {
    // Polls every 10 ms for up to 10 seconds. It returns the last scan even if `wanted` never
    // held, so the caller's check fails on what was found instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    AppWindowInfo info = ScanAppWindow(backend);
    while (!wanted(info) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        info = ScanAppWindow(backend);
    }
    return info;
}

}  // namespace

// The backend under test, as the plugin opens it.
class WindowScanX11 : public testing::Test {
protected:
    // Google Test builds a fresh fixture for each test, so each test gets a backend of its own.
    const std::unique_ptr<platform::Desktop> backend = platform::OpenDesktop();
};

TEST_F(WindowScanX11, ListsTopLevelWindowsBottomFirstHiddenOnesIncluded) {
    // Each new window goes on top of the root's stack, so bottom first they read first, hidden,
    // last. The unmapped one is listed like the others.
    X11TestWindows desktop;
    const auto first = desktop.Create();
    const auto hidden = desktop.Create(false);
    const auto last = desktop.Create();
    // The backend talks through another connection, which sees these windows only once the server
    // has carried out the requests.
    desktop.Sync();
    const std::set<platform::WindowHandle> mine{first, hidden, last};
    EXPECT_EQ(ListAmong(*backend, mine), (Handles{first, hidden, last}));

    desktop.Raise(first);
    desktop.Sync();
    // Raising moves `first` to the top, so it now comes last.
    EXPECT_EQ(ListAmong(*backend, mine), (Handles{hidden, last, first}));
}

TEST_F(WindowScanX11, ReadsClassesInTheListTitlesAndBothAtOnce) {
    struct Case {
        const char* what;
        std::optional<std::string> wmClass, netWmName, wmName;
        std::string expectedClass, expectedTitle;
    };
    using namespace std::string_literals;
    // An unset property is left off the window. The last two cases show a class still read without
    // its closing zero byte, and an instance alone giving no class while the title falls back to
    // WM_NAME.
    const Case cases[] = {
        {"UTF-8 title wins over WM_NAME", "lumetra-sim\0KorvaneWindow\0"s,
         "Grüße – Szene 2 - Lumetra [Haupt|Aufnahme]", "fallback", "KorvaneWindow",
         "Grüße – Szene 2 - Lumetra [Haupt|Aufnahme]"},
        {"Latin-1 WM_NAME when there is no UTF-8 title", "xterm\0XTerm\0"s, std::nullopt, "Caf\xE9 menu",
         "XTerm", "Caf\xC3\xA9 menu"},
        {"neither class nor title", std::nullopt, std::nullopt, std::nullopt, "", ""},
        {"class without its closing zero byte", "app\0Editor"s, std::nullopt, std::nullopt, "Editor", ""},
        {"instance without a class", "lonely"s, std::nullopt, "x", "", "x"},
    };

    X11TestWindows desktop;
    std::vector<platform::WindowHandle> windows;
    for (const Case& c : cases) {
        // Unmapped, yet still listed, so the class can be read from the list.
        const auto window = desktop.Create(false);
        if (c.wmClass) desktop.SetWmClass(window, *c.wmClass);
        if (c.netWmName) desktop.SetNetWmName(window, *c.netWmName);
        if (c.wmName) desktop.SetWmName(window, *c.wmName);
        windows.push_back(window);
    }
    desktop.Sync();

    // Indexed like `cases`. An entry stays empty when its window is missing from the list, and an
    // empty optional never equals the expected string.
    std::vector<std::optional<std::string>> classesListed(windows.size());
    for (const platform::TopLevelWindow& window : backend->ListTopLevelWindows()) {
        const auto it = std::find(windows.begin(), windows.end(), window.handle);
        if (it != windows.end()) classesListed[it - windows.begin()] = window.className;
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(classesListed[i], cases[i].expectedClass);
        EXPECT_EQ(backend->GetWindowTitle(windows[i]), cases[i].expectedTitle);
        const platform::WindowText both = backend->GetWindowClassAndTitle(windows[i]);
        EXPECT_EQ(both.className, cases[i].expectedClass);
        EXPECT_EQ(both.title, cases[i].expectedTitle);
    }
    // A handle this test never made gives empty text for both rather than an error.
    const platform::WindowText gone = backend->GetWindowClassAndTitle(0x7fffff);
    EXPECT_EQ(gone.className, "");
    EXPECT_EQ(gone.title, "");
}

TEST_F(WindowScanX11, FramedWindowsStandForTheApplicationWindowInside) {
    X11TestWindows desktop;
    // A window manager's frame holding the client directly.
    const auto frame = desktop.Create();
    const auto client = desktop.Create(true, frame);
    // WM_STATE marks the client, so the listing shows it in place of its frame.
    desktop.SetWmState(client);
    desktop.SetWmClass(client, std::string("app\0Framed\0", 11));
    // A frame with a decoration window, and the client inside an inner window.
    const auto deepFrame = desktop.Create();
    const auto decoration = desktop.Create(true, deepFrame);
    const auto inner = desktop.Create(true, deepFrame);
    // Two levels below the frame: the search for the client goes deeper than the frame's own
    // children.
    const auto deepClient = desktop.Create(true, inner);
    desktop.SetWmState(deepClient);
    // Managed windows the manager did not reparent, one of them with a part of its own inside.
    const auto unframed = desktop.Create();
    // A top-level window with WM_STATE stands for itself. So does `container`, even with `part`
    // inside it.
    desktop.SetWmState(unframed);
    const auto container = desktop.Create();
    desktop.SetWmState(container);
    const auto part = desktop.Create(true, container);
    // A window with windows inside but no client among them.
    const auto unmanaged = desktop.Create();
    // Two nested windows with no WM_STATE anywhere, so `unmanaged` itself is listed.
    desktop.Create(true, desktop.Create(true, unmanaged));
    desktop.Sync();

    const std::set<platform::WindowHandle> mine{frame,      client,   deepFrame, decoration, inner,
                                                deepClient, unframed, container, part,       unmanaged};
    // One entry per top-level window, in stacking order. The frames, the decoration, `inner` and
    // `part` do not appear.
    EXPECT_EQ(ListAmong(*backend, mine), (Handles{client, deepClient, unframed, container, unmanaged}));

    // The class comes from the client window, since the frame has none set.
    EXPECT_EQ(ListedClass(*backend, client), "Framed");
}

TEST_F(WindowScanX11, ScanAppWindowFindsTheStandInAndFollowsItsTitle) {
    X11TestWindows desktop;
    const auto settings = desktop.Create();
    desktop.SetWmClass(settings, std::string("lumetra\0KorvaneWindow\0", 22));
    desktop.SetNetWmName(settings, "Settings");
    desktop.Sync();

    // Worked title: the part before the dash gives the scene. The bracketed list, split at '|'
    // with spaces trimmed, gives the two outputs.
    std::optional<LumetraWindow> lumetra(std::in_place, "Szene Grün - Lumetra [Main Out| Aufnahme ]");
    AppWindowInfo info = ScanUntil(*backend, [](const AppWindowInfo& found) { return found.window != 0; });
    EXPECT_EQ(info.window, lumetra->Handle());
    EXPECT_EQ(info.sceneName, "Szene Grün");
    EXPECT_EQ(info.outputNames, (std::vector<std::string>{"Main Out", "Aufnahme"}));

    // There is no bracketed list, so the outputs come back empty.
    lumetra->SetTitle("Intro - Lumetra");
    info = ScanUntil(*backend, [](const AppWindowInfo& found) { return found.sceneName == "Intro"; });
    EXPECT_EQ(info.sceneName, "Intro");
    EXPECT_TRUE(info.outputNames.empty());
    // A memory that has found the window looks at that window alone from then on.
    AppWindowMemory memory(*backend, std::chrono::minutes(1));
    EXPECT_EQ(memory.Look().window, lumetra->Handle());

    lumetra.reset();
    EXPECT_EQ(ScanUntil(*backend, [](const AppWindowInfo& found) { return found.window == 0; }).window, 0u);
    EXPECT_EQ(memory.Look().window, 0u) << "the remembered window is gone";
}

TEST_F(WindowScanX11, ScansFromSeveralThreadsWhileWindowsComeAndGo) {
    LumetraWindow lumetra("Intro - Lumetra");
    ASSERT_NE(ScanUntil(*backend, [](const AppWindowInfo& found) { return found.window != 0; }).window, 0u);

    constexpr int kThreads = 4;
    constexpr int kScansEach = 100;
    std::atomic<int> misses{0};
    std::atomic<bool> scanning{true};
    std::vector<std::thread> scanners;
    for (int t = 0; t < kThreads; ++t) {
        scanners.emplace_back([&] {
            for (int i = 0; i < kScansEach; ++i) {
                const AppWindowInfo info = ScanAppWindow(*backend);
                if (info.window != lumetra.Handle() || info.sceneName != "Intro") ++misses;
            }
        });
    }
    std::thread titleReader([&] {
        while (scanning) {
            if (backend->GetWindowTitle(lumetra.Handle()) != "Intro - Lumetra") ++misses;
        }
    });

    X11TestWindows desktop;
    for (int round = 0; round < 50; ++round) {
        // Alternates mapped and unmapped windows of another class, made and destroyed while the
        // scans run.
        const auto window = desktop.Create(round % 2 == 0);
        desktop.SetWmClass(window, std::string("other\0Other\0", 12));
        // Sync before Destroy, so each window exists on the server for a moment that scans can
        // overlap.
        desktop.Sync();
        desktop.Destroy(window);
    }
    for (std::thread& scanner : scanners) scanner.join();
    // Cleared only after the scanners have joined, so the title reader runs for the whole of the
    // scanning.
    scanning = false;
    titleReader.join();
    EXPECT_EQ(misses.load(), 0);
}
