// Script files on a real disk: their names, how they are created, and their announcement to
// Lumetra's window.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>
#include <thread>

#include "bridge/ScriptDelivery.h"
#include "bridge/ScriptFiles.h"
#include "support/FakeDesktop.h"
#include "support/TestFolders.h"

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// Fixture giving each test its own temporary folder and a ScriptFiles that writes into it. The
// members are declared in this order so that the folder exists before files is built from it.
class ScriptFilesTest : public testing::Test {
protected:
    // Restarting at 41 makes the names predictable. The counter is advanced before a name is
    // formed, so the first name handed out is lmsd42.lua.
    ScriptFilesTest() { files.RestartCounterAt(41); }

    TestFolders folders;
    ScriptFiles files{folders.Temp()};
};

TEST_F(ScriptFilesTest, WritesTheNextNumberedFile) {
    const auto written = files.Write("lumetra.switch_scene(\"Intro\")\n");
    ASSERT_TRUE(written);
    // The number sits between the lmsd prefix and the .lua suffix, in decimal with no padding.
    EXPECT_EQ(*written, folders.Temp() / "lmsd42.lua");
    // Counter() reports the number last used, not the next one.
    EXPECT_EQ(files.Counter(), 42u);
    EXPECT_EQ(folders.TempFiles(), Names{"lmsd42.lua"});
    EXPECT_EQ(test_folders::ReadFile(*written), "lumetra.switch_scene(\"Intro\")\n");
}

TEST_F(ScriptFilesTest, NamingCreatesNothingAndAvoidsTheGivenPath) {
    // NextPath hands out a number without creating a file, but it still uses the number up: 42
    // here, so the next call starts at 43.
    EXPECT_EQ(files.NextPath(), folders.Temp() / "lmsd42.lua");
    const auto avoid = folders.Temp() / "lmsd44.lua";
    EXPECT_EQ(files.NextPath(&avoid), folders.Temp() / "lmsd43.lua");
    // With the counter at 43, the avoided 44 is passed over, giving 45. The Write after it, with
    // the same avoid, takes 46.
    EXPECT_EQ(files.NextPath(&avoid), folders.Temp() / "lmsd45.lua");
    EXPECT_EQ(*files.Write("x", &avoid), folders.Temp() / "lmsd46.lua");
    // Only the written file exists, so the names handed out by NextPath left nothing on disk.
    EXPECT_EQ(folders.TempFiles(), Names{"lmsd46.lua"});
}

TEST_F(ScriptFilesTest, NamesThatExistAreSkipped) {
    test_folders::WriteFile(folders.Temp() / "lmsd42.lua", "left over");
    test_folders::WriteFile(folders.Temp() / "lmsd43.lua", "left over");
    // The taken names 42 and 43 are stepped over, and the counter ends at the number actually
    // used, 44. The files already there keep their text.
    EXPECT_EQ(*files.Write("x"), folders.Temp() / "lmsd44.lua");
    EXPECT_EQ(files.Counter(), 44u);
    EXPECT_EQ(test_folders::ReadFile(folders.Temp() / "lmsd44.lua"), "x");
    EXPECT_EQ(test_folders::ReadFile(folders.Temp() / "lmsd42.lua"), "left over");
}

TEST_F(ScriptFilesTest, APlantedLinkIsNeverFollowed) {
    const auto target = folders.Temp().parent_path() / "victim";
    test_folders::WriteFile(target, "precious");
    // A link at a candidate name counts as taken, whether or not its target exists.
    std::filesystem::create_symlink(target, folders.Temp() / "lmsd42.lua");
    std::filesystem::create_symlink(folders.Temp() / "nowhere", folders.Temp() / "lmsd43.lua");  // dangling
    // Both linked names are passed over and 44 is used, so nothing is written through either link.
    EXPECT_EQ(*files.Write("evil?"), folders.Temp() / "lmsd44.lua");
    EXPECT_EQ(test_folders::ReadFile(target), "precious");
    EXPECT_EQ(test_folders::ReadFile(folders.Temp() / "lmsd44.lua"), "evil?");
    // The write did not create the dangling link's target.
    EXPECT_FALSE(std::filesystem::exists(folders.Temp() / "nowhere"));
}

TEST_F(ScriptFilesTest, TheCounterWrapsToZero) {
    // The counter is an unsigned 32-bit value: one past 4294967295 wraps to 0, giving lmsd0.lua.
    files.RestartCounterAt(4294967295u);
    files.Write("x");
    EXPECT_EQ(folders.TempFiles(), Names{"lmsd0.lua"});
}

TEST_F(ScriptFilesTest, ScriptFilesAreTheOwnersAlone) {
    files.Write("x");
    struct stat info {};
    ASSERT_EQ(::stat((folders.Temp() / "lmsd42.lua").c_str(), &info), 0);
    // Only the owner may read or write a script file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ScriptFilesTest, AScriptThatCannotBeWrittenWholeIsNotLeftBehind) {
    // A file-size limit makes the write fail half-way, also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limit is kept so it can be put back straight after the write, before any
    // assertion can end the test early.
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    rlimit small = original;
    // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the
    // process. 16 bytes lets the file be created but not hold the 100 bytes.
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const auto written = files.Write(std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &original);

    // A write that fails part-way returns an empty result and removes the partial file.
    EXPECT_FALSE(written);
    EXPECT_TRUE(folders.TempFiles().empty());
    // A failure leaves the ScriptFiles usable: once the limit is back, the next write succeeds.
    EXPECT_TRUE(files.Write("y"));
}

TEST_F(ScriptFilesTest, AMissingFolderThrows) {
    // The folder is removed after files was built, so each of the calls below has to find the
    // folder missing at call time.
    std::filesystem::remove_all(folders.Temp());
    EXPECT_THROW(files.Folder(), std::filesystem::filesystem_error);
    EXPECT_THROW(files.NextPath(), std::filesystem::filesystem_error);
    EXPECT_THROW(files.Write("x"), std::filesystem::filesystem_error);
    // None of the three calls recreated the folder.
    EXPECT_FALSE(std::filesystem::exists(folders.Temp()));  // not made behind the caller's back
}

TEST_F(ScriptFilesTest, FilesGoToTheSystemsTemporaryFolderUnlessAnotherIsNamed) {
    EXPECT_EQ(files.NextPath().parent_path(), folders.Temp());
    // Built without a folder, ScriptFiles uses std::filesystem::temp_directory_path().
    ScriptFiles system;
    EXPECT_EQ(system.Folder(), std::filesystem::temp_directory_path());
    EXPECT_EQ(system.NextPath().parent_path(), std::filesystem::temp_directory_path());
}

TEST_F(ScriptFilesTest, ConcurrentWritersNeverShareANumber) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            // Four threads each write 25 scripts, each with a text unique to its thread and index,
            // 100 in all.
            for (int i = 0; i < 25; ++i) files.Write("t" + std::to_string(t) + "-" + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    const Names names = folders.TempFiles();
    // 100 files means no write replaced another's file, and 100 distinct texts means no file was
    // written twice.
    EXPECT_EQ(names.size(), 100u);
    std::set<std::string> texts;
    for (const std::string& name : names) texts.insert(test_folders::ReadFile(folders.Temp() / name));
    EXPECT_EQ(texts.size(), 100u);
}

// The temporary folder may be shared: another user who sees the names must not be able to tell
// the next, such as an answer's name before Lumetra writes it. Once they followed one another
// from a start taken from the clock.
TEST(ScriptFileNames, CannotBeToldFromTheNamesBefore) {
    TestFolders folders;
    ScriptFiles first(folders.Temp());
    // Two instances over one folder model two writers starting together, whose names must not
    // collide either.
    ScriptFiles second(folders.Temp());  // another plugin started at the same moment
    const auto number = [](const std::filesystem::path& path) {
        const std::string name = path.filename().string();
        EXPECT_EQ(name.rfind("lmsd", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".lua") << name;
        const std::string digits = name.substr(4, name.size() - 8);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        // number() checks that a name is lmsd, decimal digits, then .lua, and returns the digits
        // as a number.
        return std::stoull(digits);
    };
    std::set<unsigned long long> seen;
    unsigned long long last = number(first.NextPath());
    seen.insert(last);
    // Without RestartCounterAt, two names in a row from one instance must not differ by one.
    int followers = 0;  // names one past the name before
    for (int i = 0; i < 50; ++i) {
        const unsigned long long next = number(first.NextPath());
        if (next == last + 1) ++followers;
        seen.insert(next);
        seen.insert(number(second.NextPath()));
        last = next;
    }
    EXPECT_EQ(followers, 0);
    // The first name plus 50 from each instance gives 101. Any repeat, within one instance or
    // across both, would make the set smaller.
    EXPECT_EQ(seen.size(), 101u);

    // What an earlier run left behind under such names is still recognised as ours.
    const auto left = *first.Write("left over");
    // Setting the file's time two minutes back makes it older than the one-minute age that
    // RemoveLeftovers is given.
    std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    // RemoveLeftovers returns how many files it removed, here the one aged file.
    EXPECT_EQ(first.RemoveLeftovers(std::chrono::minutes(1)), 1);
    EXPECT_TRUE(folders.TempFiles().empty());
}

// What Lumetra's window is handed: the path's bytes as UTF-8, without a terminator.
TEST(AnnounceScriptFile, ThePathIsAnnouncedAsUtf8BytesExactly) {
    TestFolders folders;
    // u8path builds the folder name from UTF-8 text with non-ASCII letters and a space, so the
    // announced bytes can be checked exactly.
    const auto folder = folders.Temp() / std::filesystem::u8path("Übergröße シーン");
    std::filesystem::create_directories(folder);
    ScriptFiles files(folder);
    files.RestartCounterAt(41);
    FakeDesktop desktop;
    const auto script = files.Write("x");
    ASSERT_TRUE(script);

    // The window handle and the time bound pass through unchanged into the copy-data record.
    EXPECT_EQ(AnnounceScriptFile(desktop, 0x300, *script, 1234ms), Delivery::Taken);
    const auto records = desktop.TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].window, 0x300u);
    EXPECT_EQ(records[0].dwData, 101u);
    EXPECT_EQ(records[0].bound, 1234ms);
    const std::string expected = folders.Temp().string() + "/\xc3\x9c" "bergr\xc3\xb6\xc3\x9f" "e "
                                 "\xe3\x82\xb7\xe3\x83\xbc\xe3\x83\xb3/lmsd42.lua";
    // The whole path is compared, so a trailing terminator or any other encoding of the folder
    // name would fail here.
    EXPECT_EQ(records[0].bytes, expected);
    // Once the script is taken, its file is left on disk for Lumetra to remove.
    EXPECT_TRUE(std::filesystem::exists(*script));  // Lumetra's now
}

// A hung Lumetra that recovers later must not find a stale request waiting for it.
TEST(AnnounceScriptFile, AScriptThatIsNotTakenIsRemovedAtOnce) {
    // Each platform result maps to the Delivery value of the same name.
    const std::pair<platform::CopyDataResult, Delivery> cases[] = {
        {platform::CopyDataResult::Taken, Delivery::Taken},
        {platform::CopyDataResult::Declined, Delivery::Declined},
        {platform::CopyDataResult::TimedOut, Delivery::TimedOut},
        {platform::CopyDataResult::Refused, Delivery::Refused},
        {platform::CopyDataResult::WindowGone, Delivery::WindowGone},
    };
    for (const auto& [result, expected] : cases) {
        SCOPED_TRACE(platform::DescribeCopyDataResult(result));
        // A fresh folder, writer and desktop for each case keep file counts from carrying over
        // between cases.
        TestFolders folders;
        ScriptFiles files(folders.Temp());
        FakeDesktop desktop;
        desktop.SetCopyDataResult(result);
        const auto script = files.Write("x");
        ASSERT_TRUE(script);
        EXPECT_EQ(AnnounceScriptFile(desktop, 0x200, *script, 100ms), expected);
        // Exactly one announcement is sent in each case, including the failing ones.
        EXPECT_EQ(desktop.TakeCopyData().size(), 1u);
        // Only a taken script stays. For every other result, the file is gone by the time
        // AnnounceScriptFile returns.
        EXPECT_EQ(folders.TempFiles().size(), result == platform::CopyDataResult::Taken ? 1u : 0u);
    }
}

}  // namespace
