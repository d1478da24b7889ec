#pragma once
// Which windows count as top-level: the root's children, each replaced by the application's own
// window inside it when a reparenting window manager has put it in a frame.

#include <xcb/xcb.h>

#include <vector>

namespace x11 {

// The root's children in stacking order, bottom first. A child with windows inside stands for
// the first of its children that carries WM_STATE, or else the first of its grandchildren that
// does, or else itself; a child with nothing inside stands for itself. Requests go out in
// batches, so the cost is a few round trips whatever the number of windows.
std::vector<xcb_window_t> TopLevelClientWindows(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_atom_t wmState);

}  // namespace x11
