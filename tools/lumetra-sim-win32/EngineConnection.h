#pragma once
// One connection to the native stand-in engine's control channel on 127.0.0.1: a JSON request
// a line, its JSON answer a line, one at a time.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// The engine has closed the channel: it quit.
class EngineGone : public std::runtime_error {
public:
    EngineGone() : std::runtime_error("the engine closed its control channel") {}
};

class EngineConnection {
public:
    // Throws std::runtime_error when the engine cannot be reached.
    explicit EngineConnection(std::uint16_t port);
    ~EngineConnection();
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    // Sends `request` and waits for its answer. Throws EngineGone when the channel has closed.
    nlohmann::json Request(const nlohmann::json& request);

    // Ends a Request waiting on another thread: it throws EngineGone.
    void Shutdown();

private:
    std::string ReadLine();

    std::uintptr_t socket;
    std::string buffered;
};
