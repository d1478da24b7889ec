// What the link logs: an inbound event whose handling threw lands in the plugin's log as a
// warning with the event's name, and the log's forwarder carries it to the Stream Deck
// application as logMessage over the same connection.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "log/PluginLog.h"
#include "streamdeck/ESDConnectionManager.h"
#include "support/RecordingPlugin.h"
#include "support/TempFolder.h"
#include "support/TestFolders.h"
#include "support/TestServer.h"

namespace {

using namespace std::chrono_literals;

// Matches by substring, because the text after the notJson prefix is the JSON library's own
// parse-error message.
bool Contains(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines) {
        if (line.find(wanted) != std::string::npos) return true;
    }
    return false;
}

TEST(ConnectionLog, ASwallowedEventFailureIsLoggedAndForwardedAsLogMessage) {
    const TempFolder temp;
    const std::filesystem::path folder = temp.path / "connection-log";
    // The log starts before the link exists, so its started line and both warnings land in the
    // file read back at the end.
    plugin_log::Start(folder);

    TestServer server;
    RecordingPlugin plugin;
    plugin.throwForContext = "boom";
    AsioEventLoop loop;
    ESDConnectionManager manager(loop, server.Port(), "U-1", "registerPlugin");
    // Set before Run starts, so every line logged while the link runs goes back over the same
    // connection as logMessage.
    plugin_log::SetForwarder([&manager](const std::string& line) { manager.LogMessage(line); });
    auto run = std::async(std::launch::async, [&] { manager.Run(plugin); });
    // The first message is the registration: once it arrives, the link is open and inbound frames
    // reach the plugin.
    ASSERT_TRUE(server.WaitForMessages(1));

    server.SendText(R"({"event":"keyUp","context":"boom"})");
    // Unparsable text gives the second warning, whose message starts with the library's
    // parse_error text.
    server.SendText("{not json");
    const std::string keyUpFailed =
        R"({"event":"logMessage","payload":{"message":"WARNING event \"keyUp\" failed: operation failed"}})";
    const std::string notJson = R"({"event":"logMessage","payload":{"message":"WARNING inbound message failed: )";
    EXPECT_TRUE(server.WaitUntil([&](const std::vector<std::string>& messages) {
        return Contains(messages, keyUpFailed) && Contains(messages, notJson);
    })) << ::testing::PrintToString(server.Messages());

    server.Close();
    EXPECT_EQ(run.wait_for(10s), std::future_status::ready);
    // The file is read only after a flush, and the forwarder is cleared because it refers to
    // manager, which ends with this test.
    ASSERT_TRUE(plugin_log::Flush(10s));
    plugin_log::SetForwarder(nullptr);

    const std::string log = test_folders::ReadFile(folder / "com.korvane.lumetra.log");
    EXPECT_NE(log.find(" INFO started: version "), std::string::npos) << log;
    EXPECT_NE(log.find("Z WARNING event \"keyUp\" failed: operation failed\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z WARNING inbound message failed: [json.exception.parse_error."), std::string::npos) << log;
    EXPECT_NE(log.find(" INFO the Stream Deck application closed the connection\n"), std::string::npos) << log;
}

}  // namespace
