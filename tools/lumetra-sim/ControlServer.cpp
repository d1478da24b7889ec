/*
 * Keeps a non-blocking loopback listener and a map of clients inside the caller's poll loop. The
 * caller gathers descriptors with AddPollFds, polls, and passes the results to Service, which
 * accepts, reads and writes, dispatches complete lines, then drops finished clients. Send queues a
 * reply and tries to write it at once. Hold and Release defer a client's later lines, and
 * HasWaitingLines tells the caller not to block. Flush drains queued output with a deadline.
 */
#include "ControlServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

// This limit is 16 MiB of buffered input with no line end.
constexpr std::size_t kMaxLineBytes = 16u << 20;

// Fail reads errno when it throws, so callers that close a descriptor first restore errno before
// calling it.
[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

bool HasCompleteLine(const std::string& input) { return input.find('\n') != std::string::npos; }

}  // namespace

ControlServer::ControlServer(std::uint16_t requestedPort) {
    // The non-blocking listener lets Accept loop until accept4 reports that no connection is
    // pending.
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) Fail("control channel: socket");
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(requestedPort);
    socklen_t length = sizeof address;
    // getsockname reads back the port the kernel chose when the requested port is 0.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is saved because close may overwrite it before Fail reads it.
        const int error = errno;
        ::close(listener);
        errno = error;
        Fail("control channel: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
}

ControlServer::~ControlServer() {
    for (auto& [id, client] : clients) ::close(client.fd);
    ::close(listener);
}

void ControlServer::AddPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listener, POLLIN, 0});
    for (const auto& [id, client] : clients) {
        // A closing client is no longer read, but it stays polled for POLLOUT while it still has
        // queued output.
        short events = client.closing ? 0 : POLLIN;
        if (!client.output.empty()) events |= POLLOUT;
        // A client that has hung up and has nothing to receive would only wake poll up again.
        if (events != 0) fds.push_back({client.fd, events, 0});
    }
}

void ControlServer::Service(const std::vector<pollfd>& fds, const LineHandler& onLine) {
    for (const pollfd& fd : fds) {
        if (fd.revents == 0) continue;
        if (fd.fd == listener) {
            Accept();
            continue;
        }
        for (auto& [id, client] : clients) {
            if (client.fd != fd.fd) continue;
            // POLLHUP and POLLERR go to Read, where recv reports the end or the error and marks
            // the client closing.
            if (fd.revents & (POLLIN | POLLHUP | POLLERR)) Read(client);
            if (fd.revents & POLLOUT) Write(client);
        }
    }
    // Lines are dispatched only after all I/O. The handler may Send, Hold or Release, which
    // changes the state checked just below.
    DispatchLines(onLine);
    for (auto it = clients.begin(); it != clients.end();) {
        const Client& client = it->second;
        // A client is dropped only when it is closing, has sent all its output, is not held for a
        // deferred reply, and has no complete line left to dispatch. A negative fd means Write
        // found the peer gone.
        const bool done = client.closing && client.output.empty() && !client.held && !HasCompleteLine(client.input);
        if (client.fd < 0 || done) {
            if (client.fd >= 0) ::close(client.fd);
            it = clients.erase(it);
        } else {
            ++it;
        }
    }
}

bool ControlServer::HasWaitingLines() const {
    for (const auto& [id, client] : clients) {
        if (!client.held && client.fd >= 0 && HasCompleteLine(client.input)) return true;
    }
    return false;
}

void ControlServer::Hold(ClientId client) {
    const auto found = clients.find(client);
    if (found != clients.end()) found->second.held = true;
}

void ControlServer::Release(ClientId client) {
    const auto found = clients.find(client);
    if (found != clients.end()) found->second.held = false;
}

void ControlServer::Send(ClientId id, const std::string& line) {
    const auto found = clients.find(id);
    if (found == clients.end() || found->second.fd < 0) return;
    // Whatever Write cannot send now stays queued; AddPollFds then asks for POLLOUT and Service
    // finishes it.
    found->second.output += line;
    found->second.output += '\n';
    Write(found->second);
}

void ControlServer::Flush(int timeoutMs) {
    // One deadline covers all rounds, and each poll waits only for the time still left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<pollfd> fds;
        for (const auto& [id, client] : clients) {
            if (client.fd >= 0 && !client.output.empty()) fds.push_back({client.fd, POLLOUT, 0});
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fds.empty() || left.count() <= 0) return;
        ::poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        for (auto& [id, client] : clients) {
            if (client.fd >= 0 && !client.output.empty()) Write(client);
        }
    }
}

void ControlServer::Accept() {
    for (;;) {
        // All pending connections are taken in one wake-up. The ids come from a counter starting
        // at 1, so no id is reused while the server lives.
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or a connection that went away before we took it
        clients[nextId++].fd = fd;
    }
}

void ControlServer::Read(Client& client) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            client.input.append(buffer, static_cast<std::size_t>(n));
            // A client is cut off only when the whole buffer has no line end. For example, 17 MiB
            // with no newline gets this error reply and is closed; a large buffer that contains a
            // newline is kept.
            if (client.input.size() > kMaxLineBytes && !HasCompleteLine(client.input)) {
                client.input.clear();
                client.output += R"({"ok":false,"error":"request line too long"})"
                                 "\n";
                client.closing = true;
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // recv returning 0 means end of stream. The lines already read are still dispatched and
        // answered before the client is dropped.
        client.closing = true;  // end of stream or a reset: answer what came, then drop it
        return;
    }
}

void ControlServer::Write(Client& client) {
    while (!client.output.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(client.fd, client.output.data(), client.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.output.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        ::close(client.fd);  // the peer has gone: nobody reads the rest
        // The fd of -1 makes Send, Flush and dispatch skip this client, and the next Service
        // erases it.
        client.fd = -1;
        client.output.clear();
        return;
    }
}

void ControlServer::DispatchLines(const LineHandler& onLine) {
    for (auto& [id, client] : clients) {
        // Held is checked on each pass, so a Hold made by onLine stops this client's remaining
        // lines in mid-buffer.
        while (!client.held && client.fd >= 0) {
            const std::size_t end = client.input.find('\n');
            if (end == std::string::npos) break;
            std::string line = client.input.substr(0, end);
            client.input.erase(0, end + 1);
            // A trailing carriage return is removed so that CRLF clients work, and blank lines are
            // skipped without a reply.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            onLine(id, line);
        }
    }
}
