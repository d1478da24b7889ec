/*
 * Integration tests of ESDConnectionManager against a local TestServer. Each test runs the
 * manager's Run on an async thread through Link and waits for the registration message. It then
 * sends inbound frames or outbound commands and checks what the server or the RecordingPlugin
 * recorded. Closing the server, or having no server to connect to, is what makes Run return, and
 * Ended checks that it did.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "streamdeck/ESDConnectionManager.h"
#include "support/RecordingPlugin.h"
#include "support/TestServer.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

// A manager whose Run loop plays the main thread of the plugin process, handing events to
// `plugin`, or to a plugin of its own when none is given.
class Link {
public:
    explicit Link(int port, ESDBasePlugin* plugin = nullptr)
        : manager(loop, port, "U-1", "registerPlugin"), plugin(plugin != nullptr ? *plugin : ownPlugin) {}
    ~Link() { Join(); }
    void Start() { run = std::async(std::launch::async, [this] { manager.Run(plugin); }); }
    // A short limit, such as 50 ms, shows that Run is still going, and the default 10 s gives Run
    // time to notice a close.
    bool Ended(std::chrono::milliseconds limit = 10s) { return run.wait_for(limit) == std::future_status::ready; }
    void Join() {
        if (run.valid()) run.wait();
    }

    // Members are built in declaration order, so loop exists before manager is given it, and
    // ownPlugin sits beside plugin, which may bind to it.
    AsioEventLoop loop;
    ESDConnectionManager manager;
    RecordingPlugin ownPlugin;
    ESDBasePlugin& plugin;
    std::future<void> run;
};

bool WaitForCalls(RecordingPlugin& plugin, std::size_t count) {
    return test_support::WaitUntil([&] { return plugin.Calls().size() >= count; });
}

TEST(Connection, RegistersFirstAndExactly) {
    TestServer server;
    RecordingPlugin plugin;
    Link link(server.Port(), &plugin);
    // That messages[0] below is the registration shows this command never went out.
    link.manager.SetState(1, "before-run");  // no connection yet: dropped
    link.Start();
    ASSERT_TRUE(server.WaitForMessages(1));
    link.manager.ShowAlert("after-open");
    ASSERT_TRUE(server.WaitForMessages(2));
    const auto messages = server.Messages();
    EXPECT_EQ(messages[0], R"({"event":"registerPlugin","uuid":"U-1"})");
    // Members arrive in byte order: context before event.
    EXPECT_EQ(messages[1], R"({"context":"after-open","event":"showAlert"})");
    server.Close();
    EXPECT_TRUE(link.Ended());
}

TEST(Connection, EveryInboundFaultIsSwallowedAndTheLinkGoesOn) {
    TestServer server;
    RecordingPlugin plugin;
    plugin.throwForContext = "boom";
    Link link(server.Port(), &plugin);
    link.Start();
    ASSERT_TRUE(server.WaitForMessages(1));

    // Of these eight frames, only first, boom and last reach the plugin. The binary frame, the
    // array and number roots, the text with trailing bytes and the unparsable text are all
    // dropped. boom's keyUp is recorded even though its handling throws, and last shows that the
    // link outlived every fault.
    server.SendText(R"({"event":"keyDown","context":"first"})");
    server.SendBinary(R"({"event":"keyDown","context":"binary"})");
    server.SendText("[]");
    server.SendText("42");
    server.SendText(R"({"event":"keyDown"} trailing)");
    server.SendText("{not json");
    server.SendText(R"({"event":"keyUp","context":"boom"})");
    server.SendText(R"({"event":"keyUp","context":"last","payload":{"state":0}})");
    ASSERT_TRUE(WaitForCalls(plugin, 3));
    EXPECT_EQ(plugin.Calls(), (std::vector<std::string>{"KeyDown(|first|null|)", "KeyUp(|boom|null|)",
                                                         R"(KeyUp(|last|{"state":0}|))"}));
    // Still running 50 ms later: none of the faults ended the link.
    EXPECT_FALSE(link.Ended(50ms));
    server.Close();
    EXPECT_TRUE(link.Ended());
}

TEST(Connection, CommandsArriveByteExactAndInvalidTextSendsNothing) {
    TestServer server;
    Link link(server.Port());
    link.Start();
    ASSERT_TRUE(server.WaitForMessages(1));
    server.TakeMessages();

    auto& m = link.manager;
    // The throw comes before anything is queued, so the five messages checked below are the first
    // the server gets after TakeMessages.
    EXPECT_THROW(m.SetTitle("bad \xff", "c"), nlohmann::json::type_error);
    // The non-ASCII letters go out as raw UTF-8, and only the newline is escaped in the JSON.
    m.SetTitle("Überblick\nTotale", "c");
    m.ShowAlert("c");
    // The settings' members arrive sorted, with extra ahead of lm_object_name.
    m.SetSettings({{"lm_object_name", "A"}, {"extra", true}}, "c");
    m.SetState(1, "c");
    m.SendToPropertyInspector("com.korvane.lumetra.scene", "c", {{"app_not_running", true}});
    ASSERT_TRUE(server.WaitForMessages(5));
    EXPECT_EQ(server.Messages(),
              (std::vector<std::string>{
                  "{\"context\":\"c\",\"event\":\"setTitle\",\"payload\":{\"target\":0,\"title\":\"Überblick\\nTotale\"}}",
                  R"({"context":"c","event":"showAlert"})",
                  R"({"context":"c","event":"setSettings","payload":{"extra":true,"lm_object_name":"A"}})",
                  R"({"context":"c","event":"setState","payload":{"state":1}})",
                  R"({"action":"com.korvane.lumetra.scene","context":"c","event":"sendToPropertyInspector","payload":{"app_not_running":true}})",
              }));
    server.Close();
    ASSERT_TRUE(link.Ended());
    m.SetState(0, "after-close");  // dropped, no failure
}

TEST(Connection, ConcurrentCommandsEachArriveWholeAndInThreadOrder) {
    TestServer server;
    Link link(server.Port());
    link.Start();
    ASSERT_TRUE(server.WaitForMessages(1));
    server.TakeMessages();

    // Three threads each send 300 commands, 900 in all. Each thread's states must arrive as 0, 1,
    // 2 and so on, and a torn frame would make the parse below throw.
    constexpr int kThreads = 3, kEach = 300;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) link.manager.SetState(i, "thread-" + std::to_string(t));
        });
    }
    for (auto& sender : senders) sender.join();
    ASSERT_TRUE(server.WaitForMessages(kThreads * kEach));

    std::vector<int> next(kThreads, 0);
    for (const std::string& text : server.Messages()) {
        const auto message = nlohmann::json::parse(text);  // whole, or this throws
        // substr(7) skips "thread-" and leaves the thread's index.
        const int thread = std::stoi(message["context"].get<std::string>().substr(7));
        EXPECT_EQ(message["payload"]["state"], next[thread]++);
    }
    server.Close();
}

// The port of a server already destroyed: the connection attempt fails, and Run must return within
// Ended's 10 s.
TEST(Connection, RunReturnsWhenNothingListens) {
    int port;
    {
        TestServer gone;
        port = gone.Port();
    }
    Link link(port);
    link.Start();
    EXPECT_TRUE(link.Ended());
}

TEST(Connection, RunReturnsAtOnceForPortsTheAddressCannotHold) {
    // 70000 and 65536 lie past the 16-bit port range and -1 is negative; Run must return for each
    // instead of hanging.
    for (int port : {70000, -1, 65536}) {
        Link link(port);
        link.Start();
        EXPECT_TRUE(link.Ended()) << port;
    }
}

}  // namespace
