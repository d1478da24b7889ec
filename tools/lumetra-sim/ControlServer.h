#pragma once
// The control channel's sockets: a TCP listener on 127.0.0.1 and its clients, each speaking
// one request per line and getting one response per line. Runs inside the caller's poll loop.

#include <poll.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ControlServer {
public:
    using ClientId = std::uint64_t;
    using LineHandler = std::function<void(ClientId client, const std::string& line)>;

    // Listens on 127.0.0.1:port (0 picks a free port); throws std::system_error when it cannot.
    explicit ControlServer(std::uint16_t port);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    std::uint16_t Port() const { return port; }

    // The descriptors to poll, appended to `fds`.
    void AddPollFds(std::vector<pollfd>& fds) const;

    // Accepts, reads and writes as `fds` (after poll) allows, then hands every complete line of
    // a client that is not held to `onLine`, in order.
    void Service(const std::vector<pollfd>& fds, const LineHandler& onLine);

    // True when a client that is not held has a complete line waiting: poll must not block then.
    bool HasWaitingLines() const;

    // A held client's further lines wait until it is released, so its responses keep their order
    // while one of them is deferred.
    void Hold(ClientId client);
    void Release(ClientId client);

    // Queues `line` and a line end for the client; a client that has gone is skipped.
    void Send(ClientId client, const std::string& line);

    // Writes what is queued for every client, waiting up to `timeoutMs` in total.
    void Flush(int timeoutMs);

private:
    struct Client {
        int fd = -1;
        std::string input;
        std::string output;
        bool held = false;
        bool closing = false;  // the peer has gone or sent too much: drop once the output is out
    };

    void Accept();
    void Read(Client& client);
    void Write(Client& client);
    void DispatchLines(const LineHandler& onLine);

    int listener = -1;
    std::uint16_t port = 0;
    ClientId nextId = 1;
    std::map<ClientId, Client> clients;
};
