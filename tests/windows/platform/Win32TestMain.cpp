// Runs the Windows suites; with --report-install PATH it is instead the installed copy that
// BridgeOnWindowsTest starts from a deep folder; with --window-owner it owns windows for the
// desktop watcher's tests.

#include <gtest/gtest.h>

#include <cwchar>

#include "ScratchFolder.h"
#include "WindowOwner.h"

int ReportInstall(const std::filesystem::path& report);

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wcscmp(argv[1], L"--report-install") == 0) return ReportInstall(argv[2]);
    if (argc == 2 && std::wcscmp(argv[1], L"--window-owner") == 0) return RunWindowOwner();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    RemoveScratchFolder();
    return result;
}
