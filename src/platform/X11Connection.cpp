/*
 * Wraps the xcb calls the desktop code needs: SIGPIPE is held off per thread, a display is opened
 * under a process-wide lock, and atom and property reads are split into request and reply so that
 * many requests share one round trip. Long byte properties go out as one replace followed by
 * appends.
 */
#include "platform/X11Connection.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace x11 {

namespace {

// Well below the core protocol's smallest request limit (256 KiB), so no chunk needs BIG-REQUESTS.
constexpr std::size_t kPropertyChunkBytes = 64 * 1024;

sigset_t OnlySigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

}  // namespace

SigpipeGuard::SigpipeGuard() {
    const sigset_t sigpipe = OnlySigpipe();
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
}

SigpipeGuard::~SigpipeGuard() {
    // An outer guard, or the thread's owner, blocked it already: a pending one is theirs.
    if (!sigismember(&previous, SIGPIPE)) {
        sigset_t pending;
        // A SIGPIPE raised while blocked stays pending; taking it with a zero timeout consumes it,
        // so restoring the mask cannot deliver it.
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const sigset_t sigpipe = OnlySigpipe();
            const timespec noWait{0, 0};
            sigtimedwait(&sigpipe, nullptr, &noWait);
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

Display OpenDisplay() {
    // xcb_connect finds the authority file through libXau, which builds its name in a static
    // buffer: two threads connecting at once would write (and on first use reallocate) it together.
    static std::mutex connecting;
    int screenNumber = 0;
    Connection connection;
    {
        const std::lock_guard<std::mutex> lock(connecting);
        connection.reset(xcb_connect(nullptr, &screenNumber));
    }
    // A failed xcb_connect still returns an object in an error state; returning here lets
    // Connection's deleter disconnect it.
    if (xcb_connection_has_error(connection.get())) return {};

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Walks to the screen xcb_connect chose, e.g. number 1 skips the first; nothing left means the
    // number named no screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return {};
    const xcb_window_t root = screens.data->root;
    return {std::move(connection), root};
}

std::vector<xcb_atom_t> InternAtoms(xcb_connection_t* connection, const std::vector<const char*>& names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char* name : names) {
        cookies.push_back(
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    }
    std::vector<xcb_atom_t> atoms;
    atoms.reserve(names.size());
    for (xcb_intern_atom_cookie_t cookie : cookies) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, &error));
        // A failed name records XCB_ATOM_NONE, so the result's indices keep matching `names`.
        std::free(error);
        atoms.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
    }
    return atoms;
}

xcb_get_property_cookie_t RequestProperty(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, std::uint32_t maxBytes) {
    // The length is in 32-bit units, rounded up: 65536 bytes ask for 16384 units, 5 bytes for 2.
    return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            (maxBytes + 3) / 4);
}

Property TakeProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, &error));
    std::free(error);
    // A failed request and a missing property both give the empty Property.
    if (!reply || reply->type == XCB_ATOM_NONE) return {};
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {reply->type, reply->format,
            std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())))};
}

void WriteBytesProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type, const std::string& bytes) {
    std::size_t offset = 0;
    // do-while, so an empty string still sends one zero-length REPLACE that clears the old value;
    // 150 KiB goes out as 64, 64 and 22 KiB.
    do {
        const std::size_t length = std::min(kPropertyChunkBytes, bytes.size() - offset);
        xcb_change_property(connection, offset == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND, window,
                            property, type, 8, static_cast<std::uint32_t>(length), bytes.data() + offset);
        offset += length;
    } while (offset < bytes.size());
}

void SendToOwner(xcb_connection_t* connection, xcb_window_t destination,
                 const xcb_client_message_event_t& event) {
    static_assert(sizeof(xcb_client_message_event_t) == 32, "X events are 32 bytes on the wire");
    // An empty event mask delivers the event to the client that created the destination window.
    xcb_send_event(connection, 0, destination, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
}

}  // namespace x11
