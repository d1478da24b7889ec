#include "platform/X11WindowTree.h"

#include <cstdlib>

#include "platform/X11Connection.h"

namespace x11 {

namespace {

// Each request costs the server a reply of its own, so the search asks only what the previous
// batch left open: a round trip is cheaper than a hundred requests.

std::vector<xcb_window_t> TakeChildren(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, cookie, &error));
    std::free(error);
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

// The windows inside each of `windows`, in order, with one batch of requests.
std::vector<std::vector<xcb_window_t>> ChildrenOfEach(xcb_connection_t* connection,
                                                      const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) cookies.push_back(xcb_query_tree(connection, window));
    std::vector<std::vector<xcb_window_t>> children;
    children.reserve(windows.size());
    for (xcb_query_tree_cookie_t cookie : cookies) children.push_back(TakeChildren(connection, cookie));
    return children;
}

// A top-level window with windows inside it, and the candidates for its client at one depth.
struct Nest {
    std::size_t index;  // into the top-level list
    std::vector<xcb_window_t> candidates;
    bool resolved = false;
};

// Probes the candidates of every unresolved nest for WM_STATE with one batch of requests, and
// takes the first that carries it.
void ProbeWmState(xcb_connection_t* connection, xcb_atom_t wmState, std::vector<Nest>& nests,
                  std::vector<xcb_window_t>& clients) {
    std::vector<std::vector<xcb_get_property_cookie_t>> cookies(nests.size());
    for (std::size_t n = 0; n < nests.size(); ++n) {
        if (nests[n].resolved) continue;
        for (xcb_window_t candidate : nests[n].candidates) {
            cookies[n].push_back(
                xcb_get_property(connection, 0, candidate, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        }
    }
    for (std::size_t n = 0; n < nests.size(); ++n) {
        for (std::size_t c = 0; c < cookies[n].size(); ++c) {
            const bool managed = TakeProperty(connection, cookies[n][c]).type != XCB_ATOM_NONE;
            if (managed && !nests[n].resolved) {
                clients[nests[n].index] = nests[n].candidates[c];
                nests[n].resolved = true;
            }
        }
    }
}

}  // namespace

std::vector<xcb_window_t> TopLevelClientWindows(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_atom_t wmState) {
    const std::vector<xcb_window_t> topLevel = TakeChildren(connection, xcb_query_tree(connection, root));
    std::vector<xcb_window_t> clients = topLevel;

    // A window with nothing inside is its own client: without a reparenting window manager that
    // is nearly every window. The top-level window's own WM_STATE is not asked for: a managed
    // window that is not in a frame has no managed window inside, so it ends up as itself anyway.
    std::vector<std::vector<xcb_window_t>> inside = ChildrenOfEach(connection, topLevel);
    std::vector<Nest> nests;
    for (std::size_t i = 0; i < topLevel.size(); ++i) {
        if (!inside[i].empty()) nests.push_back({i, std::move(inside[i])});
    }
    if (nests.empty()) return clients;

    // A frame normally holds the client directly.
    ProbeWmState(connection, wmState, nests, clients);

    // Otherwise the client is one level further in, under an inner window of the frame's own.
    std::vector<xcb_window_t> children;
    for (const Nest& nest : nests) {
        if (!nest.resolved) children.insert(children.end(), nest.candidates.begin(), nest.candidates.end());
    }
    if (children.empty()) return clients;
    const std::vector<std::vector<xcb_window_t>> grandchildren = ChildrenOfEach(connection, children);
    std::size_t next = 0;
    for (Nest& nest : nests) {
        if (nest.resolved) continue;
        const std::size_t childCount = nest.candidates.size();
        nest.candidates.clear();
        for (std::size_t c = 0; c < childCount; ++c, ++next) {
            nest.candidates.insert(nest.candidates.end(), grandchildren[next].begin(),
                                   grandchildren[next].end());
        }
    }
    ProbeWmState(connection, wmState, nests, clients);
    return clients;
}

}  // namespace x11
