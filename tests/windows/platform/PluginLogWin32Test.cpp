#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "log/PluginLog.h"

namespace {

using namespace std::chrono_literals;

// Users' plugins live under their profile, whose name may have any letters: the file names go to
// Windows as UTF-16, not through the ANSI code page.
TEST(PluginLog, WritesIntoAFolderWithNonAsciiLetters) {
    const std::filesystem::path folder = ScratchFolder() / std::filesystem::u8path("Jürgen シーン") / "logs";
    plugin_log::Start(folder);
    plugin_log::Warning("Überblick");
    ASSERT_TRUE(plugin_log::Flush(10s));
    plugin_log::Start(folder);  // a second run shifts the first
    ASSERT_TRUE(plugin_log::Flush(10s));

    const std::string first = ReadBytes(folder / "com.korvane.lumetra.1.log");
    EXPECT_NE(first.find("Z INFO started: version "), std::string::npos) << first;
    EXPECT_NE(first.find("Z WARNING \xc3\x9c" "berblick\n"), std::string::npos) << first;
    const std::string second = ReadBytes(folder / "com.korvane.lumetra.log");
    EXPECT_NE(second.find("Z INFO started: version "), std::string::npos) << second;
    EXPECT_EQ(second.find("WARNING"), std::string::npos) << second;
}

}  // namespace
