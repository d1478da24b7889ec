// Answers of scripts on a real disk: the output file's name written into the script, and what one
// look for the answer finds.

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
