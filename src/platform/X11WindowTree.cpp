#include "platform/X11WindowTree.h"

#include <cstdlib>

#include "platform/X11Connection.h"

namespace x11 {

namespace {

std::vector<xcb_window_t> TakeChildren(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection, cookie, &error));
    std::free(error);
    if (!reply) return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

xcb_get_property_cookie_t RequestWmState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState) {
    return xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
}

bool TakeHasProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
    return TakeProperty(connection, cookie).type != XCB_ATOM_NONE;
}

// A top-level window with windows inside it, and what is known of them so far.
struct Nest {
    std::size_t index;  // into the top-level list
    std::vector<xcb_window_t> children;
    std::vector<xcb_window_t> grandchildren;
};

}  // namespace

std::vector<xcb_window_t> TopLevelClientWindows(xcb_connection_t* connection, xcb_window_t root,
                                                xcb_atom_t wmState) {
    const std::vector<xcb_window_t> topLevel = TakeChildren(connection, xcb_query_tree(connection, root));
    std::vector<xcb_window_t> clients = topLevel;

    // A window with nothing inside is its own client, whatever it carries: without a reparenting
    // window manager that is nearly every window, and it costs one request each.
    std::vector<xcb_query_tree_cookie_t> trees;
    trees.reserve(topLevel.size());
    for (xcb_window_t window : topLevel) trees.push_back(xcb_query_tree(connection, window));
    std::vector<Nest> nests;
    for (std::size_t i = 0; i < topLevel.size(); ++i) {
        std::vector<xcb_window_t> children = TakeChildren(connection, trees[i]);
        if (!children.empty()) nests.push_back({i, std::move(children), {}});
    }
    if (nests.empty()) return clients;

    // The window itself, then its children, in one batch; the children's children come next.
    struct ChildProbe {
        xcb_get_property_cookie_t state;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<xcb_get_property_cookie_t> selfProbes;
    std::vector<std::vector<ChildProbe>> childProbes(nests.size());
    for (std::size_t n = 0; n < nests.size(); ++n) {
        selfProbes.push_back(RequestWmState(connection, topLevel[nests[n].index], wmState));
        for (xcb_window_t child : nests[n].children) {
            childProbes[n].push_back({RequestWmState(connection, child, wmState), xcb_query_tree(connection, child)});
        }
    }
    std::vector<Nest*> unresolved;
    for (std::size_t n = 0; n < nests.size(); ++n) {
        bool found = TakeHasProperty(connection, selfProbes[n]);
        for (std::size_t c = 0; c < nests[n].children.size(); ++c) {
            const bool managed = TakeHasProperty(connection, childProbes[n][c].state);
            std::vector<xcb_window_t> inside = TakeChildren(connection, childProbes[n][c].tree);
            if (found) continue;
            if (managed) {
                clients[nests[n].index] = nests[n].children[c];
                found = true;
            } else {
                nests[n].grandchildren.insert(nests[n].grandchildren.end(), inside.begin(), inside.end());
            }
        }
        if (!found && !nests[n].grandchildren.empty()) unresolved.push_back(&nests[n]);
    }

    std::vector<std::vector<xcb_get_property_cookie_t>> grandchildProbes(unresolved.size());
    for (std::size_t u = 0; u < unresolved.size(); ++u) {
        for (xcb_window_t grandchild : unresolved[u]->grandchildren) {
            grandchildProbes[u].push_back(RequestWmState(connection, grandchild, wmState));
        }
    }
    for (std::size_t u = 0; u < unresolved.size(); ++u) {
        bool found = false;
        for (std::size_t g = 0; g < grandchildProbes[u].size(); ++g) {
            if (TakeHasProperty(connection, grandchildProbes[u][g]) && !found) {
                clients[unresolved[u]->index] = unresolved[u]->grandchildren[g];
                found = true;
            }
        }
    }
    return clients;
}

}  // namespace x11
