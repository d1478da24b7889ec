#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "ScratchFolder.h"
#include "TestWindows.h"
#include "bridge/LumetraBridge.h"
#include "bridge/ScriptTemplate.h"
#include "platform/Desktop.h"
#include "platform/ExecutablePath.h"

namespace {

using namespace std::chrono_literals;

// A plugin folder of the test's own, holding the scene template as the bundle ships it.
std::filesystem::path PluginFolder(const std::string& name) {
    const auto folder = ScratchFolder() / name;
    std::filesystem::create_directories(folder / "UIX");
    WriteBytes(folder / "UIX" / kSwitchToSceneTemplate, "lumetra.switch_scene(\"OBJECT_NAME\")\n");
    return folder;
}

// Presses the scene key for `scene` on `window` through the bridge's worker and waits for the
// outcome.
Delivery PressScene(LumetraBridge& bridge, platform::WindowHandle window, const std::string& scene) {
    auto outcome = std::make_shared<std::promise<Delivery>>();
    std::future<Delivery> delivered = outcome->get_future();
    PressJob press;
    press.templateName = kSwitchToSceneTemplate;
    press.values = {{"OBJECT_NAME", scene}};
    press.window = window;
    press.madeAt = LumetraBridge::Clock::now();
    press.onDone = [outcome](Delivery delivery) { outcome->set_value(delivery); };
    bridge.Press(std::move(press));
    if (delivered.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the press had no outcome";
        return Delivery::NotWritten;
    }
    return delivered.get();
}

TEST(LumetraBridgeOnWindows, APressAnnouncesItsFileInANonAsciiFolderAsUtf8AndWritesCrLf) {
    const auto folder = ScratchFolder() / std::filesystem::u8path("Jürgen シーン");
    std::filesystem::create_directories(folder);
    CopyDataReceiver lumetra(L"KorvaneWindow", L"Intro - Lumetra");
    lumetra.RunScripts();
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    LumetraBridge bridge(*desktop, PluginFolder("plugin-crlf"), Timing{}, folder);
    bridge.Files().RestartCounterAt(41);

    const LumetraState state = bridge.StartReading([](LumetraState) {});
    ASSERT_EQ(state.app.window, lumetra.Handle());
    EXPECT_EQ(PressScene(bridge, state.app.window, "Überblick"), Delivery::Taken);

    const std::vector<CopyDataRecord> records = lumetra.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwData, 101u);
    const std::string expected = (folder / "lmsd42.lua").u8string();
    EXPECT_EQ(records[0].bytes, expected);  // bytes, so "ü" and "シーン" count 2 and 9
    EXPECT_EQ(records[0].script, "lumetra.switch_scene(\"Überblick\")\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A Lumetra with scripting off answers WM_COPYDATA with FALSE: the press alerts at once, however
// long its bound, and its file goes. Once the answer was never read: ten such presses gave ten
// ticks and left their files.
TEST(LumetraBridgeOnWindows, APressThatLumetraAnswersNoIsDeclinedAndLeavesNoFile) {
    const auto folder = ScratchFolder() / "declined";
    std::filesystem::create_directories(folder);
    CopyDataReceiver lumetra(L"KorvaneWindow", L"Intro - Lumetra");
    lumetra.Answer(FALSE);
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    LumetraBridge bridge(*desktop, PluginFolder("plugin-declined"), Timing{}, folder);

    const auto pressed = LumetraBridge::Clock::now();
    EXPECT_EQ(PressScene(bridge, lumetra.Handle(), "Intro"), Delivery::Declined);
    EXPECT_LT(LumetraBridge::Clock::now() - pressed, Timing{}.scriptTaken);
    EXPECT_EQ(lumetra.Records().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(LumetraBridgeOnWindows, AScriptThatAHungWindowDidNotTakeIsRemovedAtOnce) {
    const auto folder = ScratchFolder() / "hung";
    std::filesystem::create_directories(folder);
    CopyDataReceiver lumetra(L"KorvaneWindow", L"Intro - Lumetra");
    lumetra.Hang();
    const std::unique_ptr<platform::Desktop> desktop = platform::OpenDesktop();
    Timing timing;
    timing.pressBound = 1000ms;  // the hand-over waits what is left of it
    LumetraBridge bridge(*desktop, PluginFolder("plugin-hung"), timing, folder);

    // The outcome comes once the file is gone: nothing to wait for afterwards.
    EXPECT_EQ(PressScene(bridge, lumetra.Handle(), "Intro"), Delivery::TimedOut);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    lumetra.Release();
}

// Runs a copy of this program installed in `folder`, which reports where it thinks it lives and
// what it read as its scene template.
std::string RunCopyInstalledAt(const std::filesystem::path& folder) {
    const auto copy = folder / "lumetra-plugin.exe";
    std::filesystem::copy_file(platform::GetExecutablePath(), copy);
    const auto report = ScratchFolder() / "report.txt";
    std::wstring commandLine = L"\"" + copy.wstring() + L"\" --report-install \"" + report.wstring() + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
        return "";
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, 0u);
    return ReadBytes(report);
}

// Windows (without long-path opt-in) and Wine start no program from a path beyond MAX_PATH, so
// the install is deep only in letters, not in length.
TEST(LoadScriptTemplateOnWindows, ANonAsciiInstallFindsItsTemplatesWithLfLineEnds) {
    const auto folder = ScratchFolder() / std::filesystem::u8path("Plugins Überblick シーン") /
                        "com.korvane.lumetra.sdPlugin";
    std::filesystem::create_directories(folder / "UIX");
    WriteBytes(folder / "UIX" / "switch_to_scene.lua",
               "local name = \"OBJECT_NAME\"\r\nlumetra.switch_scene(name)\r\n");

    const std::string report = RunCopyInstalledAt(folder);
    EXPECT_EQ(report, (folder / "lumetra-plugin.exe").u8string() + "\n" +
                          "local name = \"OBJECT_NAME\"\nlumetra.switch_scene(name)\n");
}

}  // namespace

// The copy's side of the test above; called from main before any test runs.
int ReportInstall(const std::filesystem::path& report) {
    const std::filesystem::path executable = platform::GetExecutablePath();
    WriteBytes(report, executable.u8string() + "\n" +
                           LoadScriptTemplate(executable.parent_path(), kSwitchToSceneTemplate));
    return 0;
}
