#pragma once
// Thin helpers over xcb shared by the desktop backend and the Lumetra stand-in's window: owned
// connections and replies, atoms, and property reads that can be pipelined.

#include <signal.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace x11 {

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

struct ReplyFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, ReplyFree>;

// xcb writes to its socket without MSG_NOSIGNAL, so a write racing with the server's death
// raises SIGPIPE, which would end the process. While a guard lives, SIGPIPE is blocked on this
// thread; one raised meanwhile is discarded.
class SigpipeGuard {
public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t previous;
};

// A connection to $DISPLAY and the root window of its default screen; `connection` is null when
// no display can be reached.
struct Display {
    Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
};
Display OpenDisplay();

// Interns every name with one round trip; XCB_ATOM_NONE stands for a name that failed.
std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* connection, const std::vector<const char*>& names);

// A property as read; `type` is XCB_ATOM_NONE when the window has no such property or is gone.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string bytes;
};

// Sends the request only, so that many reads share one round trip; every cookie must be taken.
xcb_get_property_cookie_t RequestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, std::uint32_t maxBytes);
Property TakeProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie);

// Replaces a property of 8-bit values, in chunks that each fit one request whatever the length.
void WriteBytesProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type, const std::string& bytes);

// Sends `event` (exactly 32 bytes) to the client that created `destination`.
void SendToOwner(xcb_connection_t* connection, xcb_window_t destination,
                 const xcb_client_message_event_t& event);

}  // namespace x11
