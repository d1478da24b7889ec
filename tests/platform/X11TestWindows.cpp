/*
 * Creates and dresses windows through its own X connection by queuing xcb requests. The setters
 * reuse the three atoms looked up once in the constructor. Sync makes a round trip, so the
 * backend's separate connection then sees everything queued so far. Handles travel as
 * std::uintptr_t and are narrowed to xcb_window_t by Id.
 */
#include "X11TestWindows.h"

#include <stdexcept>

namespace {

xcb_window_t Id(std::uintptr_t window) { return static_cast<xcb_window_t>(window); }

}  // namespace

// Throws before anything else when there is no display, so every later call works on a live
// connection.
X11TestWindows::X11TestWindows() : display(x11::OpenDisplay()) {
    if (!display.connection) throw std::runtime_error("the tests need an X display");
    const auto atoms =
        x11::InternAtoms(display.connection.get(), {"_NET_WM_NAME", "UTF8_STRING", "WM_STATE"});
    netWmName = atoms[0];
    utf8String = atoms[1];
    wmState = atoms[2];
}

std::uintptr_t X11TestWindows::Create(bool mapped, std::uintptr_t parent) {
    xcb_connection_t* connection = display.connection.get();
    const xcb_window_t window = xcb_generate_id(connection);
    // A parent of 0 means the root. Each window is 200 by 100 at 10,10, with no border and no
    // attributes set.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent ? Id(parent) : display.root, 10, 10,
                      200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    if (mapped) xcb_map_window(connection, window);
    return window;
}

void X11TestWindows::SetWmClass(std::uintptr_t window, const std::string& value) {
    x11::WriteBytesProperty(display.connection.get(), Id(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
}

void X11TestWindows::SetNetWmName(std::uintptr_t window, const std::string& utf8) {
    x11::WriteBytesProperty(display.connection.get(), Id(window), netWmName, utf8String, utf8);
}

void X11TestWindows::SetWmName(std::uintptr_t window, const std::string& latin1) {
    x11::WriteBytesProperty(display.connection.get(), Id(window), XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1);
}

void X11TestWindows::SetStringProperty(std::uintptr_t window, const char* name, const std::string& bytes) {
    // Looks the atom up anew on every call instead of keeping it like the constructor's three.
    const xcb_atom_t property = x11::InternAtoms(display.connection.get(), {name})[0];
    x11::WriteBytesProperty(display.connection.get(), Id(window), property, XCB_ATOM_STRING, bytes);
}

void X11TestWindows::SetWmState(std::uintptr_t window) {
    // Two 32-bit values laid out as ICCCM has them: state 1 (normal), then no icon window.
    const std::uint32_t normalState[2] = {1, XCB_WINDOW_NONE};
    xcb_change_property(display.connection.get(), XCB_PROP_MODE_REPLACE, Id(window), wmState, wmState, 32, 2,
                        normalState);
}

void X11TestWindows::Map(std::uintptr_t window) { xcb_map_window(display.connection.get(), Id(window)); }

void X11TestWindows::Raise(std::uintptr_t window) {
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(display.connection.get(), Id(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

void X11TestWindows::Reparent(std::uintptr_t window, std::uintptr_t parent) {
    xcb_reparent_window(display.connection.get(), Id(window), Id(parent), 0, 0);
}

void X11TestWindows::Destroy(std::uintptr_t window) {
    xcb_destroy_window(display.connection.get(), Id(window));
}

void X11TestWindows::Sync() {
    xcb_connection_t* connection = display.connection.get();
    // The reply comes only after the server has handled every earlier request on this connection.
    // A missing reply means the connection is lost.
    x11::Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!reply) throw std::runtime_error("lost the test's X display");
}
