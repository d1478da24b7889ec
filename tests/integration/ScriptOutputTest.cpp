#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "bridge/BridgeState.h"
#include "bridge/ScriptOutput.h"
#include "support/FakeDesktop.h"
#include "support/TestFolders.h"

namespace {

using namespace std::chrono_literals;
using test_folders::TempFiles;
using test_folders::TempFolder;

// The output path that the script names: the text between its first pair of quotes.
std::filesystem::path OutputPathIn(const std::filesystem::path& scriptFile) {
    const std::string script = test_folders::ReadFile(scriptFile);
    const auto open = script.find('"');
    return script.substr(open + 1, script.find('"', open + 1) - open - 1);
}

class ScriptOutput : public testing::Test {
protected:
    void SetUp() override {
        test_folders::ClearTempFolder();
        fake_desktop::ShowLumetra("Intro - Lumetra");
        GetBridgeState().RestartScriptCounterAt(41);
    }
    void TearDown() override {
        fake_desktop::SetOnCopyData(nullptr);
        for (auto& thread : lumetraThreads) thread.join();
    }

    // Plays a Lumetra that answers with `output` (nothing when null) and then takes the script.
    void LumetraAnswers(const char* output, std::chrono::milliseconds delay = 0ms) {
        fake_desktop::SetOnCopyData([this, output, delay](const fake_desktop::CopyData& record) {
            lumetraThreads.emplace_back([output, delay, scriptFile = std::filesystem::path(record.bytes)] {
                std::this_thread::sleep_for(delay);
                if (output != nullptr) test_folders::WriteFile(OutputPathIn(scriptFile), output);
                std::filesystem::remove(scriptFile);
            });
        });
    }

    // Runs a get-objects request and returns what the callback received, with how often it ran.
    std::vector<nlohmann::json> Request() {
        std::string script = "write(\"OUTPUT_FILE\")";
        outputPath = PrepareOutputFile(script, "OUTPUT_FILE");
        std::vector<nlohmann::json> results;
        RunScriptForOutput(script, outputPath, [&](const nlohmann::json& result) {
            results.push_back(result);
            outputExistedInCallback = std::filesystem::exists(outputPath);
        });
        return results;
    }

    std::vector<std::thread> lumetraThreads;
    std::filesystem::path outputPath;
    bool outputExistedInCallback = false;
};

TEST_F(ScriptOutput, TheAnswerReachesTheCallbackAndItsFileIsRemovedAfterwards) {
    LumetraAnswers(R"({"scenes":["A"]})", 30ms);
    const auto results = Request();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], (nlohmann::json{{"scenes", {"A"}}}));
    EXPECT_TRUE(outputExistedInCallback);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ScriptOutput, TheOutputPathUsesForwardSlashesAndDiffersFromTheScriptFile) {
    std::string script = R"(x = "OUTPUT_FILE" y = "OUTPUT_FILE")";
    const auto path = PrepareOutputFile(script, "OUTPUT_FILE");
    EXPECT_EQ(path, TempFolder() / "lmsd42.lua");
    EXPECT_EQ(script, "x = \"" + path.generic_string() + R"(" y = "OUTPUT_FILE")");
    EXPECT_TRUE(TempFiles().empty());

    fake_desktop::TakeCopyData();
    LumetraAnswers("{}");
    RunScriptForOutput(script, path, [](const nlohmann::json&) {});
    const auto records = fake_desktop::TakeCopyData();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes, (TempFolder() / "lmsd43.lua").string());
}

TEST_F(ScriptOutput, ValueSurroundedByWhiteSpace) {
    LumetraAnswers("\n  [1, 2]  \n\n");
    EXPECT_EQ(Request(), std::vector<nlohmann::json>{nlohmann::json({1, 2})});
}

TEST_F(ScriptOutput, MissingLateOrInvalidOutputGivesNull) {
    struct Case {
        const char* name;
        const char* output;
    };
    for (const Case& c : {Case{"no output file", nullptr}, Case{"not JSON", "{\"scenes\": ["}}) {
        SCOPED_TRACE(c.name);
        test_folders::ClearTempFolder();
        LumetraAnswers(c.output);
        EXPECT_EQ(Request(), std::vector<nlohmann::json>{nullptr});
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(ScriptOutput, AnOutputWrittenAfterTheScriptWentIsLeftAlone) {
    fake_desktop::SetOnCopyData([this](const fake_desktop::CopyData& record) {
        lumetraThreads.emplace_back([scriptFile = std::filesystem::path(record.bytes)] {
            const auto output = OutputPathIn(scriptFile);
            std::filesystem::remove(scriptFile);
            std::this_thread::sleep_for(300ms);
            test_folders::WriteFile(output, "{}");
        });
    });
    EXPECT_EQ(Request(), std::vector<nlohmann::json>{nullptr});
    for (auto& thread : lumetraThreads) thread.join();
    lumetraThreads.clear();
    EXPECT_EQ(TempFiles(), std::vector<std::string>{outputPath.filename().string()});
}

TEST_F(ScriptOutput, AScriptNeverTakenGivesNullAfterTheWaitAndStays) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Request(), std::vector<nlohmann::json>{nullptr});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);  // 200 sleeps of at least 5 ms
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"lmsd43.lua"});
}

// Windows sleeps in steps of about 15.6 ms; a timer slack of that size makes Linux sleeps overrun
// the same way, so 200 counted sleeps of "5 ms" would wait three seconds instead of one.
TEST_F(ScriptOutput, TheWaitIsBoundedByTheClockWhenSleepsOverrun) {
    const int previousSlack = prctl(PR_GET_TIMERSLACK);
    ASSERT_EQ(prctl(PR_SET_TIMERSLACK, 15'600'000UL), 0);  // inherited by the worker thread
    const auto start = std::chrono::steady_clock::now();
    const auto results = Request();
    const auto waited = std::chrono::steady_clock::now() - start;
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack));
    EXPECT_EQ(results, std::vector<nlohmann::json>{nullptr});
    EXPECT_GE(waited, 1000ms);
    EXPECT_LT(waited, 2500ms);
}

TEST_F(ScriptOutput, AScriptThatIsNotTakenIsRemovedAndNoWorkerWaits) {
    const std::pair<platform::CopyDataResult, Delivery> cases[] = {
        {platform::CopyDataResult::TimedOut, Delivery::TimedOut},
        {platform::CopyDataResult::Refused, Delivery::Refused},
        {platform::CopyDataResult::WindowGone, Delivery::WindowGone},
    };
    for (const auto& [result, expected] : cases) {
        SCOPED_TRACE(platform::DescribeCopyDataResult(result));
        fake_desktop::SetCopyDataResult(result);
        std::string script = "write(\"OUTPUT_FILE\")";
        const auto output = PrepareOutputFile(script, "OUTPUT_FILE");
        bool called = false;
        EXPECT_EQ(RunScriptForOutput(script, output, [&](const nlohmann::json&) { called = true; }), expected);
        EXPECT_FALSE(called);
        EXPECT_TRUE(TempFiles().empty());
    }
    fake_desktop::SetCopyDataResult(platform::CopyDataResult::Taken);
}

TEST_F(ScriptOutput, NothingIsDeliveredOrCalledWithoutLumetraOrScript) {
    fake_desktop::TakeCopyData();
    bool called = false;
    EXPECT_EQ(RunScriptForOutput("", TempFolder() / "out", [&](const nlohmann::json&) { called = true; }),
              Delivery::NoScript);
    fake_desktop::ShowLumetra("");
    EXPECT_EQ(RunScriptForOutput("x", TempFolder() / "out", [&](const nlohmann::json&) { called = true; }),
              Delivery::NoLumetra);
    EXPECT_FALSE(called);
    EXPECT_TRUE(fake_desktop::TakeCopyData().empty());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ScriptOutput, ConcurrentRequestsEachGetTheirOwnAnswer) {
    // Lumetra answers every script with its own file name, so crossed answers would show.
    std::mutex mutex;
    fake_desktop::SetOnCopyData([&](const fake_desktop::CopyData& record) {
        std::lock_guard<std::mutex> lock(mutex);
        lumetraThreads.emplace_back([scriptFile = std::filesystem::path(record.bytes)] {
            const auto output = OutputPathIn(scriptFile);
            test_folders::WriteFile(output, nlohmann::json(output.filename().string()).dump());
            std::filesystem::remove(scriptFile);
        });
    });
    std::atomic<int> good{0};
    std::vector<std::thread> requesters;
    for (int t = 0; t < 4; ++t) {
        requesters.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                std::string script = "\"OUTPUT_FILE\"";
                const auto path = PrepareOutputFile(script, "OUTPUT_FILE");
                RunScriptForOutput(script, path, [&](const nlohmann::json& result) {
                    if (result == path.filename().string()) ++good;
                });
            }
        });
    }
    for (auto& thread : requesters) thread.join();
    EXPECT_EQ(good, 40);
}

}  // namespace
