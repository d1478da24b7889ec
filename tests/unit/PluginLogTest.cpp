#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/PluginLog.h"
#include "log/RotatingLogFile.h"
#include "support/TempFolder.h"
#include "support/TestFolders.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plugin_log::Level;

std::chrono::system_clock::time_point At(long long msSinceEpoch) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(msSinceEpoch));
}

// A folder of the test's own, not yet made.
fs::path LogFolder(const TempFolder& temp, const std::string& name) { return temp.path / "logs" / name; }

std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text = test_folders::ReadFile(file);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(LogLine, Format) {
    const std::pair<std::string, std::string> cases[] = {
        {plugin_log::FormatLogLine(At(1797327000123), Level::Info, "Lumetra found"),
         "2026-12-15T09:30:00.123Z INFO Lumetra found"},
        {plugin_log::FormatLogLine(At(0), Level::Warning, "w"), "1970-01-01T00:00:00.000Z WARNING w"},
        {plugin_log::FormatLogLine(At(1709251199999), Level::Error, ""), "2024-02-29T23:59:59.999Z ERROR "},
        {plugin_log::FormatLogLine(At(951782400000), Level::Info, "x"), "2000-02-29T00:00:00.000Z INFO x"},
        // A cause stays on its line and stays UTF-8, whatever Lumetra or an exception put in it.
        {plugin_log::FormatLogLine(At(0), Level::Info, "two\nlines\r\tand \x1b[31m"),
         "1970-01-01T00:00:00.000Z INFO two\\nlines\\r\tand \\x1b[31m"},
        {plugin_log::FormatLogLine(At(0), Level::Info, "Überblick \xe2\x82\xac \xf0\x9f\x8e\xa5"),
         "1970-01-01T00:00:00.000Z INFO Überblick € 🎥"},
        {plugin_log::FormatLogLine(At(0), Level::Info, "ANSI \xe9t\xe9 cut \xc3"),
         "1970-01-01T00:00:00.000Z INFO ANSI \xef\xbf\xbdt\xef\xbf\xbd cut \xef\xbf\xbd"},
        {plugin_log::FormatLogLine(At(0), Level::Info, "overlong \xc0\xaf surrogate \xed\xa0\x80"),
         "1970-01-01T00:00:00.000Z INFO overlong \xef\xbf\xbd\xef\xbf\xbd surrogate "
         "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

TEST(LogLine, OnlyWarningsAndErrorsAreForwardedWithoutTheirTime) {
    EXPECT_EQ(plugin_log::ForwardedPart(plugin_log::FormatLogLine(At(0), Level::Warning, "gone")), "WARNING gone");
    EXPECT_EQ(plugin_log::ForwardedPart(plugin_log::FormatLogLine(At(0), Level::Error, "bad")), "ERROR bad");
    EXPECT_EQ(plugin_log::ForwardedPart(plugin_log::FormatLogLine(At(0), Level::Info, "WARNING no")), "");
}

TEST(RotatingLogFile, EarlierRunsShiftAtTheFirstWriteAndTheOldestGoes) {
    const TempFolder temp;
    const fs::path folder = LogFolder(temp, "shift");
    RotatingLogFile file(folder, "com.korvane.lumetra", 1 << 20, 10);
    fs::create_directories(folder);
    for (int run = 0; run < 10; ++run) test_folders::WriteFile(file.PathOf(run), "run " + std::to_string(run) + "\n");

    file.Append("now\n");
    EXPECT_EQ(test_folders::ReadFile(folder / "com.korvane.lumetra.0.log"), "now\n");
    for (int index = 1; index < 10; ++index) {
        EXPECT_EQ(test_folders::ReadFile(file.PathOf(index)), "run " + std::to_string(index - 1) + "\n");
    }
    EXPECT_FALSE(fs::exists(folder / "com.korvane.lumetra.10.log"));
    file.Append("later\n");  // no shift within a run below the bound
    EXPECT_EQ(test_folders::ReadFile(file.PathOf(0)), "now\nlater\n");
    EXPECT_EQ(test_folders::ReadFile(file.PathOf(1)), "run 0\n");
}

TEST(RotatingLogFile, AFileGrownPastItsBoundShifts) {
    const TempFolder temp;
    const fs::path folder = LogFolder(temp, "size");
    RotatingLogFile file(folder, "p", 100, 3);
    for (char c : std::string("abcde")) file.Append(std::string(59, c) + "\n");
    // 120 bytes passed the bound after b, 120 again after d; e went into a fresh file.
    EXPECT_EQ(test_folders::ReadFile(file.PathOf(0)), std::string(59, 'e') + "\n");
    EXPECT_EQ(test_folders::ReadFile(file.PathOf(1)), std::string(59, 'c') + "\n" + std::string(59, 'd') + "\n");
    EXPECT_EQ(test_folders::ReadFile(file.PathOf(2)), std::string(59, 'a') + "\n" + std::string(59, 'b') + "\n");
    EXPECT_FALSE(fs::exists(file.PathOf(3)));
    EXPECT_FALSE(file.GivenUp());
}

TEST(RotatingLogFile, AFolderThatCannotBeMadeGivesTheLogUpQuietly) {
    const TempFolder temp;
    const fs::path parent = LogFolder(temp, "blocked");
    fs::create_directories(parent.parent_path());
    test_folders::WriteFile(parent, "a file where the folder should go");
    RotatingLogFile file(parent / "logs", "p", 100, 3);
    file.Append("lost\n");
    file.Append("lost too\n");
    EXPECT_TRUE(file.GivenUp());
    EXPECT_EQ(test_folders::ReadFile(parent), "a file where the folder should go");
}

struct Forwarded {
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(PluginLog, StartLineEntriesAndForwardedWarnings) {
    const TempFolder temp;
    const fs::path folder = LogFolder(temp, "plugin");
    auto forwarded = std::make_shared<Forwarded>();
    plugin_log::SetForwarder([forwarded](const std::string& line) {
        plugin_log::Error("from the forwarder: dropped, or it would loop");
        std::lock_guard<std::mutex> lock(forwarded->mutex);
        forwarded->lines.push_back(line);
    });
    plugin_log::Start(folder);
    plugin_log::Info("Lumetra found");
    plugin_log::Warning("event \"keyDown\" failed: bad");
    plugin_log::Error("two\nlines");
    ASSERT_TRUE(plugin_log::Flush(10s));
    plugin_log::SetForwarder(nullptr);

    const std::vector<std::string> lines = Lines(folder / "com.korvane.lumetra.0.log");
    ASSERT_EQ(lines.size(), 4u);
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    std::smatch start;
    EXPECT_TRUE(std::regex_match(
        lines[0], start,
        std::regex(time + R"(INFO started: version (\S+), process id )" + std::to_string(getpid()))))
        << lines[0];
    // The version in the log is the one the Stream Deck application shows: the manifest's.
    const nlohmann::json manifest =
        nlohmann::json::parse(test_folders::ReadFile(fs::path(LUMETRA_BUNDLE_DIR) / "manifest.json"));
    EXPECT_EQ(start.str(1), manifest.at("Version").get<std::string>()) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(time + "INFO Lumetra found"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(time + R"(WARNING event "keyDown" failed: bad)"))) << lines[2];
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(time + R"(ERROR two\\nlines)"))) << lines[3];
    std::lock_guard<std::mutex> lock(forwarded->mutex);
    EXPECT_EQ(forwarded->lines,
              (std::vector<std::string>{"WARNING event \"keyDown\" failed: bad", "ERROR two\\nlines"}));
}

TEST(PluginLog, ALogThatCannotBeWrittenDoesNothing) {
    const TempFolder temp;
    const fs::path parent = LogFolder(temp, "unwritable");
    fs::create_directories(parent.parent_path());
    test_folders::WriteFile(parent, "not a folder");
    plugin_log::Start(parent / "logs");
    for (int i = 0; i < 1000; ++i) plugin_log::Warning("nowhere " + std::to_string(i));
    EXPECT_TRUE(plugin_log::Flush(10s));
    EXPECT_EQ(test_folders::ReadFile(parent), "not a folder");
}

}  // namespace
