#pragma once
// The stand-in's one loop: window events, control requests and timed work, all on one thread.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "ControlServer.h"
#include "ScriptEngine.h"

class LumetraWindow;

class Simulator {
public:
    // `window` is null in headless mode; scripts then come only through take_script requests.
    Simulator(ScriptEngine& engine, ControlServer& server, LumetraWindow* window);

    // Runs until a quit request has been answered.
    void Run();

private:
    using Clock = ScriptEngine::Clock;

    // A script waiting to be taken: announced by the window, or handed over by a control client
    // that gets its response once the script has run.
    struct PendingTake {
        Clock::time_point due;
        std::string path;
        std::optional<ControlServer::ClientId> client;
        nlohmann::json requestId;
    };

    void OnLine(ControlServer::ClientId client, const std::string& line);
    void OnCopyData(std::uintptr_t dwData, const std::string& bytes);
    void Announce(const std::string& path, std::optional<ControlServer::ClientId> client, const nlohmann::json& requestId);
    void TakeDueScripts(Clock::time_point now);
    void ShowTitle();
    int PollTimeoutMs(Clock::time_point now) const;
    void Respond(ControlServer::ClientId client, nlohmann::json response, const nlohmann::json& requestId);

    ScriptEngine& engine;
    ControlServer& server;
    LumetraWindow* window;
    std::deque<PendingTake> takes;  // in announcement order
    std::string shownTitle;
    bool quitRequested = false;
};
