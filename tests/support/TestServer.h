#pragma once
// A real WebSocket server on a free loopback port that plays the Stream Deck application: it
// records every message a client sends and can send, in any opcode, and close.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestServer {
public:
    TestServer();
    ~TestServer();

    int Port() const { return port; }

    // Waits until at least `count` messages have arrived; false after `timeout`.
    bool WaitForMessages(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits until `predicate` holds for the messages received so far.
    bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool WaitForConnection(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    std::vector<std::string> Messages();
    std::vector<std::string> TakeMessages();

    void SendText(const std::string& text);
    void SendBinary(const std::string& bytes);
    void Close();

private:
    struct Impl;
    std::weak_ptr<void> Client();
    std::unique_ptr<Impl> impl;
    int port = 0;
};
