#pragma once
// The real lumetra-sim as a child process, and clients of its control channel.

#include <sys/types.h>

#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A line-based client of the control channel on 127.0.0.1.
class ControlClient {
public:
    explicit ControlClient(int port);
    ~ControlClient();
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    void SendLine(const std::string& line);
    // The next response line as JSON; throws std::runtime_error when none comes within `timeout`.
    nlohmann::json ReadResponse(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Whether a whole response line arrives within `timeout`, without taking it.
    bool ResponseArrives(std::chrono::milliseconds timeout);

    nlohmann::json Request(const nlohmann::json& request);

private:
    bool FillUntilLine(std::chrono::milliseconds timeout);

    int fd = -1;
    std::string input;
};

class SimProcess {
public:
    // Starts build's lumetra-sim with `arguments` and waits for its "control-port N" line.
    explicit SimProcess(const std::vector<std::string>& arguments);
    // Quits it if it still runs (kills it when it does not go).
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    int Port() const { return port; }
    ControlClient Connect() const { return ControlClient(port); }

    // The exit status once the process has ended within `timeout`; -1 when it still runs.
    int WaitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid = -1;
    int port = 0;
};

// Runs lumetra-sim with `arguments` to its end and returns its exit status and stderr.
struct SimRun {
    int status;
    std::string errors;
};
SimRun RunSimToEnd(const std::vector<std::string>& arguments);
