#include "platform/X11WindowTree.h"

#include <cstdlib>

#include "platform/X11Connection.h"

namespace x11 {

namespace {

// A frame holds the client directly, or through one inner window of its own.
constexpr int kClientSearchDepth = 2;

std::vector<xcb_window_t> TakeChildren(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, cookie, &error));
    std::free(error);
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

struct Probe {
    std::size_t topLevelIndex;
    xcb_window_t window;
    xcb_get_property_cookie_t state;
    xcb_query_tree_cookie_t tree;
};

}  // namespace

std::vector<xcb_window_t> TopLevelClientWindows(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_atom_t wmState) {
    std::vector<xcb_window_t> topLevel = TakeChildren(connection, xcb_query_tree(connection, root));
    std::vector<xcb_window_t> clients = topLevel;

    // The windows still to look at, per top-level window, at the current depth.
    std::vector<std::vector<xcb_window_t>> level(topLevel.size());
    for (std::size_t i = 0; i < topLevel.size(); ++i) level[i] = {topLevel[i]};

    for (int depth = 0; depth <= kClientSearchDepth; ++depth) {
        const bool descend = depth < kClientSearchDepth;
        std::vector<Probe> probes;
        for (std::size_t i = 0; i < level.size(); ++i) {
            for (xcb_window_t window : level[i]) {
                probes.push_back({i, window, xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                                  descend ? xcb_query_tree(connection, window) : xcb_query_tree_cookie_t{}});
            }
        }
        if (probes.empty()) break;

        std::vector<bool> found(topLevel.size(), false);
        std::vector<std::vector<xcb_window_t>> next(topLevel.size());
        for (const Probe& probe : probes) {
            const bool managed = TakeProperty(connection, probe.state).type != XCB_ATOM_NONE;
            if (managed && !found[probe.topLevelIndex]) {
                found[probe.topLevelIndex] = true;
                clients[probe.topLevelIndex] = probe.window;
            }
            if (descend) {
                std::vector<xcb_window_t> children = TakeChildren(connection, probe.tree);
                next[probe.topLevelIndex].insert(next[probe.topLevelIndex].end(), children.begin(), children.end());
            }
        }
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (found[i]) next[i].clear();
        }
        level = std::move(next);
    }
    return clients;
}

}  // namespace x11
