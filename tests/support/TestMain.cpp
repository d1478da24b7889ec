// Points the bridge at this process's own folders before any test can create its state.

#include <gtest/gtest.h>

#include "bridge/BridgeState.h"
#include "support/FakeDesktop.h"
#include "support/TestFolders.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    fake_desktop::SetExecutablePath(test_folders::PluginFolder() / "lumetra-plugin");
    GetBridgeState().UseTempFolder(test_folders::TempFolder());
    return RUN_ALL_TESTS();  // the folders go when the process ends
}
