// Answers of scripts on a real disk: the output file's name written into the script, and what one
// look for the answer finds.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "bridge/ScriptOutput.h"
#include "support/TestFolders.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ScriptOutputTest : public testing::Test {
protected:
    ScriptOutputTest() { files.RestartCounterAt(41); }

    TestFolders folders;
    ScriptFiles files{folders.Temp()};
};

TEST_F(ScriptOutputTest, TheOutputPathIsFreshAndReplacesTheFirstToken) {
    std::string script = R"(x = "OUTPUT_FILE" y = "OUTPUT_FILE")";
    const auto path = PrepareOutputFile(files, script, "OUTPUT_FILE");
    EXPECT_EQ(path, folders.Temp() / "lmsd42.lua");
    EXPECT_EQ(script, "x = \"" + path.generic_string() + R"(" y = "OUTPUT_FILE")");
    EXPECT_TRUE(folders.TempFiles().empty());  // Lumetra makes it

    // The script file never takes the output's name, even with the counter back before it.
    files.RestartCounterAt(41);
    EXPECT_EQ(*files.Write(script, &path), folders.Temp() / "lmsd43.lua");
}

TEST_F(ScriptOutputTest, TheOutputPathReadsBackInLuaWhateverTheFolder) {
    const auto folder = folders.Temp() / "it's \"here\"";
    std::filesystem::create_directories(folder);
    ScriptFiles odd(folder);
    odd.RestartCounterAt(41);
    std::string script = R"(write("OUTPUT_FILE"))";
    PrepareOutputFile(odd, script, "OUTPUT_FILE");
    EXPECT_EQ(script, "write(\"" + folders.Temp().generic_string() + R"(/it\'s \"here\"/lmsd42.lua"))");
}

struct LookCase {
    const char* name;
    bool scriptStays;                   // Lumetra has not taken the script
    std::optional<std::string> output;  // what Lumetra wrote, if anything
    bool pastDeadline;
    std::optional<nlohmann::json> expected;  // nothing: no answer yet
    bool outputRemains;
};

TEST_F(ScriptOutputTest, OneLookForTheAnswer) {
    const LookCase cases[] = {
        {"the answer, read once", false, R"({"scenes":["A"]})", false, nlohmann::json{{"scenes", {"A"}}}, false},
        {"white space around the value", false, "\n  [1, 2]  \n\n", false, nlohmann::json{1, 2}, false},
        {"not JSON", false, "{\"scenes\": [", false, nlohmann::json(), false},
        {"an empty output", false, "", false, nlohmann::json(), false},
        {"taken without output", false, std::nullopt, false, nlohmann::json(), false},
        {"taken in time, looked at after the deadline", false, "{}", true, nlohmann::json::object(), false},
        {"the script still there before the deadline", true, "{}", false, std::nullopt, true},
        {"the script still there at the deadline", true, std::nullopt, true, nlohmann::json(), false},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        folders.ClearTemp();
        const AnswerWait wait{folders.Temp() / "lmsd43.lua", folders.Temp() / "lmsd42.lua", Clock::now() + 100ms};
        if (c.scriptStays) test_folders::WriteFile(wait.scriptFile, "write(...)");
        if (c.output) test_folders::WriteFile(wait.outputFile, *c.output);

        const auto answer = LookForAnswer(wait, c.pastDeadline ? wait.deadline : wait.deadline - 1ms);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(std::filesystem::exists(wait.outputFile), c.outputRemains);
        // The script file is Lumetra's to remove, even one it never took.
        EXPECT_EQ(std::filesystem::exists(wait.scriptFile), c.scriptStays);
    }
}

// The temporary folder may be shared: whatever another user puts at the answer's name is refused
// unread, at once, and the name is cleared; a link's target is never touched. A FIFO once blocked
// the worker for good, and a link to /dev/zero grew the plugin without end.
TEST_F(ScriptOutputTest, AnAnswerThatIsNoPlainFileOfASaneSizeIsRefusedAtOnce) {
    const std::string kCap(4 * 1024 * 1024 - 2, ' ');
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& output)> plant;
        nlohmann::json expected;
    };
    const auto target = folders.Temp().parent_path() / "elsewhere.json";
    const Case cases[] = {
        {"a FIFO with no writer", [](const auto& output) { ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0); },
         nullptr},
        {"a link to /dev/zero", [](const auto& output) { std::filesystem::create_symlink("/dev/zero", output); },
         nullptr},
        {"a link to a valid answer",
         [&](const auto& output) {
             test_folders::WriteFile(target, R"({"scenes":["Planted"]})");
             std::filesystem::create_symlink(target, output);
         },
         nullptr},
        {"a folder", [](const auto& output) { std::filesystem::create_directory(output); }, nullptr},
        {"one byte past 4 MiB", [&](const auto& output) { test_folders::WriteFile(output, "[" + kCap + " ]"); },
         nullptr},
        {"4 MiB exactly", [&](const auto& output) { test_folders::WriteFile(output, "[" + kCap + "]"); },
         nlohmann::json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folders.ClearTemp();
        const AnswerWait wait{folders.Temp() / "lmsd43.lua", folders.Temp() / "lmsd42.lua", Clock::now() + 1s};
        c.plant(wait.outputFile);

        auto look = std::async(std::launch::async, [&] { return LookForAnswer(wait, Clock::now()); });
        if (look.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << "the look for the answer blocked";
            ::close(::open(wait.outputFile.c_str(), O_WRONLY | O_NONBLOCK));  // frees a reader waiting for a writer
        }
        EXPECT_EQ(look.get(), std::optional<nlohmann::json>(c.expected));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(wait.outputFile)));
        if (std::filesystem::exists(target)) {
            EXPECT_EQ(test_folders::ReadFile(target), R"({"scenes":["Planted"]})");
        }
    }
}

}  // namespace
