#pragma once
// The X connection that every window scan of one desktop shares, whatever thread it runs on.

#include <xcb/xcb.h>

#include <memory>
#include <mutex>

#include "platform/X11Connection.h"

namespace x11 {

struct ScanConnection {
    Display display;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;

    // Held while requests are sent and their replies awaited. libxcb 1.15 spins forever when
    // several threads wait for replies on a connection that breaks (it unlinks waiting readers
    // only from the front of its list), so one thread at a time talks on it.
    mutable std::mutex exchange;

    xcb_connection_t* get() const { return display.connection.get(); }
};

// Hands out the shared connection, opened on first use; one found broken (the display went away)
// is dropped and opened afresh. Thread-safe.
class ScanConnections {
public:
    // Null when no display can be reached. A caller keeps its copy for the whole of its work, so
    // a connection is closed only once nobody uses it.
    std::shared_ptr<const ScanConnection> Acquire();

private:
    std::mutex mutex;
    std::shared_ptr<const ScanConnection> current;  // guarded by mutex
};

}  // namespace x11
