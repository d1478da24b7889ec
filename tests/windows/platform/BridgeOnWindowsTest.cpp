#include <gtest/gtest.h>

#include <cstdlib>

#include "ScratchFolder.h"
#include "TestWindows.h"
#include "bridge/BridgeState.h"
#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptTemplate.h"
#include "platform/Desktop.h"

namespace {

// Points the bridge's temporary folder elsewhere for one test, then back at the system's.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder) { GetBridgeState().UseTempFolder(folder); }
    ~TemporaryFolderOverride() { GetBridgeState().UseTempFolder({}); }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;
};

TEST(SendScriptOnWindows, AnnouncesANonAsciiTemporaryFolderAsUtf8AndWritesCrLf) {
    const auto folder = ScratchFolder() / std::filesystem::u8path("Jürgen シーン");
    std::filesystem::create_directories(folder);
    TemporaryFolderOverride temporary(folder);
    CopyDataReceiver lumetra(L"KorvaneWindow", L"Intro - Lumetra");
    GetBridgeState().RestartScriptCounterAt(41);

    EXPECT_EQ(SendScript("lumetra.switch_scene(\"Intro\")\n"), Delivery::Taken);

    const std::vector<CopyDataRecord> records = lumetra.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwData, 101u);
    const std::string expected = (folder / "lmsd42.lua").u8string();
    EXPECT_EQ(records[0].bytes, expected);  // bytes, so "ü" and "シーン" count 2 and 9
    EXPECT_EQ(ReadBytes(std::filesystem::u8path(records[0].bytes)), "lumetra.switch_scene(\"Intro\")\r\n");
}

TEST(SendScriptOnWindows, AScriptThatAHungWindowDidNotTakeIsRemovedAtOnce) {
    const auto folder = ScratchFolder() / "hung";
    std::filesystem::create_directories(folder);
    TemporaryFolderOverride temporary(folder);
    CopyDataReceiver lumetra(L"KorvaneWindow", L"Intro - Lumetra");
    lumetra.Hang();

    EXPECT_EQ(SendScript("lumetra.switch_scene(\"Intro\")\n"), Delivery::TimedOut);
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
    WriteBytes(report, platform::GetExecutablePath().u8string() + "\n" +
                           LoadScriptTemplate(TemplatePath(kSwitchToSceneTemplate)));
    return 0;
}
