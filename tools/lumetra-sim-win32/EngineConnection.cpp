/*
 * Holds one TCP connection to the engine on the loopback address and exchanges newline-ended JSON.
 * Request sends the whole dumped request plus a newline, then ReadLine returns the next line of
 * the answer. Any bytes after that line stay in buffered for the next call. A send or receive that
 * returns zero or less throws EngineGone, and that is how Shutdown ends a Request blocked on
 * another thread.
 */
#include "EngineConnection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace {

// Winsock is started once for the process and never stopped: the process ends with it.
void StartWinsock() {
    // The static is set up once per process; if WSAStartup throws, setup is tried again on the
    // next call.
    static const bool started = [] {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
        return true;
    }();
    (void)started;
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " (Winsock error " + std::to_string(WSAGetLastError()) + ")");
}

}  // namespace

EngineConnection::EngineConnection(std::uint16_t port) {
    StartWinsock();
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) Fail("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket is closed here before throwing, since a destructor does not run after its
    // constructor throws.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(s);
        Fail("cannot reach the engine on port " + std::to_string(port));
    }
    socket = s;
}

EngineConnection::~EngineConnection() { ::closesocket(static_cast<SOCKET>(socket)); }

nlohmann::json EngineConnection::Request(const nlohmann::json& request) {
    const std::string line = request.dump() + "\n";
    std::size_t sent = 0;
    // send may take only part of the line, so the loop sends the rest until every byte is out.
    while (sent < line.size()) {
        const int n =
            ::send(static_cast<SOCKET>(socket), line.data() + sent, static_cast<int>(line.size() - sent), 0);
        if (n <= 0) throw EngineGone();
        sent += static_cast<std::size_t>(n);
    }
    // The answer is read only after the whole request is out: one request, one answer line. A line
    // that is not JSON throws nlohmann's parse error.
    return nlohmann::json::parse(ReadLine());
}

// Once the connection is shut down, send and recv on it return zero or less, which Request and
// ReadLine turn into EngineGone.
void EngineConnection::Shutdown() { ::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

std::string EngineConnection::ReadLine() {
    for (;;) {
        // For example, with buffered holding "{...}\n{" this returns "{...}" and keeps "{" for the
        // next answer.
        const std::size_t end = buffered.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered.substr(0, end);
            buffered.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        const int n = ::recv(static_cast<SOCKET>(socket), chunk, sizeof chunk, 0);
        if (n <= 0) throw EngineGone();
        buffered.append(chunk, static_cast<std::size_t>(n));
    }
}
