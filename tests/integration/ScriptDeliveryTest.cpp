#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <thread>

#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptOutput.h"
#include "support/FakeDesktop.h"
#include "support/TestFolders.h"

namespace {

using test_folders::TempFiles;
using test_folders::TempFolder;

class ScriptDelivery : public testing::Test {
protected:
    void SetUp() override {
        test_folders::ClearTempFolder();
        fake_desktop::ShowLumetra("Intro - Lumetra");
        fake_desktop::TakeCopyData();
        GetBridgeState().RestartScriptCounterAt(41);
    }
};

TEST_F(ScriptDelivery, WritesTheNextNumberedFileAndAnnouncesItsPath) {
    SendScript("lumetra.switch_scene(\"Intro\")\n");
    EXPECT_EQ(GetBridgeState().ScriptCounter(), 42u);
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"lmsd42.lua"});
    EXPECT_EQ(test_folders::ReadFile(TempFolder() / "lmsd42.lua"), "lumetra.switch_scene(\"Intro\")\n");

    const auto records = fake_desktop::TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].window, 0x200u);
    EXPECT_EQ(records[0].dwData, 101u);
    EXPECT_EQ(records[0].bytes, (TempFolder() / "lmsd42.lua").string());
    EXPECT_NE(records[0].bytes.back(), '\0');
}

// A hung Lumetra that recovers later must not find a stale request waiting for it.
TEST_F(ScriptDelivery, AScriptThatIsNotTakenIsRemovedAtOnce) {
    const std::pair<platform::CopyDataResult, Delivery> cases[] = {
        {platform::CopyDataResult::Taken, Delivery::Taken},
        {platform::CopyDataResult::TimedOut, Delivery::TimedOut},
        {platform::CopyDataResult::Refused, Delivery::Refused},
        {platform::CopyDataResult::WindowGone, Delivery::WindowGone},
    };
    for (const auto& [result, expected] : cases) {
        SCOPED_TRACE(platform::DescribeCopyDataResult(result));
        test_folders::ClearTempFolder();
        fake_desktop::SetCopyDataResult(result);
        EXPECT_EQ(SendScript("x"), expected);
        EXPECT_EQ(fake_desktop::TakeCopyData().size(), 1u);
        EXPECT_EQ(TempFiles().size(), result == platform::CopyDataResult::Taken ? 1u : 0u);
    }
    fake_desktop::SetCopyDataResult(platform::CopyDataResult::Taken);
    EXPECT_EQ(SendScript(""), Delivery::NoScript);
    fake_desktop::ShowLumetra("");
    EXPECT_EQ(SendScript("x"), Delivery::NoLumetra);
}

// A press goes to the window the sweep remembers, found with one read of it rather than a scan of
// the desktop; a window that went is replaced by the one a scan finds.
TEST_F(ScriptDelivery, PressesReachTheRememberedWindowWithoutScanningTheDesktop) {
    const std::pair<const char*, std::function<Delivery()>> senders[] = {
        {"SendScript", [] { return SendScript("x"); }},
        {"RunScriptForOutput", [] { return RunScriptForOutput("x", TempFolder() / "out", [](const nlohmann::json&) {}); }},
    };
    // Not taken: the answer's wait is not what this is about.
    fake_desktop::SetCopyDataResult(platform::CopyDataResult::TimedOut);
    for (const auto& [name, send] : senders) {
        SCOPED_TRACE(name);
        fake_desktop::ShowLumetra("");  // a full scan now, so that the next one is seconds away
        EXPECT_EQ(send(), Delivery::NoLumetra);
        fake_desktop::ShowLumetra("Intro - Lumetra");
        send();
        const int scans = fake_desktop::EnumerationCount();
        EXPECT_EQ(send(), Delivery::TimedOut);
        EXPECT_EQ(send(), Delivery::TimedOut);
        EXPECT_EQ(fake_desktop::EnumerationCount(), scans);

        fake_desktop::SetWindows({{0x300, "KorvaneWindow", "Intro - Lumetra"}});
        EXPECT_EQ(send(), Delivery::TimedOut);
        EXPECT_EQ(fake_desktop::EnumerationCount(), scans + 1);
        const auto records = fake_desktop::TakeCopyData();
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[2].window, 0x200u);
        EXPECT_EQ(records[3].window, 0x300u);
    }
    fake_desktop::SetCopyDataResult(platform::CopyDataResult::Taken);
}

TEST_F(ScriptDelivery, ScriptFilesAreTheOwnersAlone) {
    SendScript("x");
    struct stat info {};
    ASSERT_EQ(::stat((TempFolder() / "lmsd42.lua").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ScriptDelivery, NothingHappensForAnEmptyScriptOrWithoutLumetra) {
    SendScript("");
    fake_desktop::ShowLumetra("");
    SendScript("x");
    EXPECT_EQ(GetBridgeState().ScriptCounter(), 41u);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(fake_desktop::TakeCopyData().empty());
}

TEST_F(ScriptDelivery, NamesThatExistAreSkipped) {
    test_folders::WriteFile(TempFolder() / "lmsd42.lua", "left over");
    test_folders::WriteFile(TempFolder() / "lmsd43.lua", "left over");
    SendScript("x");
    EXPECT_EQ(GetBridgeState().ScriptCounter(), 44u);
    EXPECT_EQ(test_folders::ReadFile(TempFolder() / "lmsd44.lua"), "x");
    EXPECT_EQ(test_folders::ReadFile(TempFolder() / "lmsd42.lua"), "left over");
}

TEST_F(ScriptDelivery, APlantedLinkIsNeverFollowed) {
    const auto target = TempFolder().parent_path() / "victim";
    test_folders::WriteFile(target, "precious");
    std::filesystem::create_symlink(target, TempFolder() / "lmsd42.lua");
    std::filesystem::create_symlink(TempFolder() / "nowhere", TempFolder() / "lmsd43.lua");  // dangling
    SendScript("evil?");
    EXPECT_EQ(test_folders::ReadFile(target), "precious");
    EXPECT_EQ(test_folders::ReadFile(TempFolder() / "lmsd44.lua"), "evil?");
    EXPECT_FALSE(std::filesystem::exists(TempFolder() / "nowhere"));
}

TEST_F(ScriptDelivery, TheCounterWrapsToZero) {
    GetBridgeState().RestartScriptCounterAt(4294967295u);
    SendScript("x");
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"lmsd0.lua"});
}

TEST_F(ScriptDelivery, NextTempFilePathAvoidsTheGivenPath) {
    const auto avoid = TempFolder() / "lmsd42.lua";
    EXPECT_EQ(NextTempFilePath(GetBridgeState(), &avoid), TempFolder() / "lmsd43.lua");
    EXPECT_TRUE(TempFiles().empty());  // naming creates nothing
}

TEST_F(ScriptDelivery, AScriptThatCannotBeWrittenWholeIsNeitherAnnouncedNorLeftBehind) {
    // A file-size limit makes the write fail half-way, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    rlimit small = original;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    SendScript(std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &original);

    EXPECT_TRUE(fake_desktop::TakeCopyData().empty());
    EXPECT_TRUE(TempFiles().empty());
    SendScript("y");
    EXPECT_EQ(fake_desktop::TakeCopyData().size(), 1u);
}

TEST_F(ScriptDelivery, AMissingTemporaryFolderIsReportedToTheCaller) {
    std::filesystem::remove_all(TempFolder());
    EXPECT_THROW(SendScript("x"), std::filesystem::filesystem_error);
    EXPECT_TRUE(fake_desktop::TakeCopyData().empty());
    std::filesystem::create_directories(TempFolder());
}

TEST_F(ScriptDelivery, NonAsciiFoldersAreAnnouncedAsUtf8Bytes) {
    const auto folder = TempFolder() / "Übergröße シーン";
    std::filesystem::create_directories(folder);
    {
        const test_folders::BridgeTempFolder use(folder);
        SendScript("x");
    }
    const auto records = fake_desktop::TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    const std::string expected = TempFolder().string() + "/Übergröße シーン/lmsd42.lua";
    EXPECT_EQ(records[0].bytes, expected);
    EXPECT_GT(records[0].bytes.size(), std::filesystem::path(expected).u32string().size());
}

TEST_F(ScriptDelivery, FilesGoToTheSystemsTemporaryFolderUnlessAnotherIsNamed) {
    EXPECT_EQ(NextTempFilePath(GetBridgeState()).parent_path(), TempFolder());
    const test_folders::BridgeTempFolder system({});
    EXPECT_EQ(NextTempFilePath(GetBridgeState()).parent_path(), std::filesystem::temp_directory_path());
}

TEST_F(ScriptDelivery, ConcurrentSendersNeverShareANumber) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 25; ++i) SendScript("t" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(TempFiles().size(), 100u);
    EXPECT_EQ(fake_desktop::TakeCopyData().size(), 100u);
}

}  // namespace
