// The desktop as the benchmark of Lumetra appearing sees it (bench/driver/lumetra-appears.js): it
// hears of windows as they are made and sets a window's title on request, and says when, in its
// own clock, which the driver relates to its clock with "clock".
//   prints "ready" once it watches the display; then, unasked, for each top-level window made
//   since that is or becomes Lumetra's (class KorvaneWindow, title with the marker):
//     "appeared <window> <ns>"     <ns>: when the window's creation was heard of
//   and one line per request:
//     "clock"                  ->  "clock <ns>"
//     "title <window> <text>"  ->  "titled <ns>" once the server has set both of the window's
//                                  titles to text; <ns>: the moment before it was asked to
// <ns>: the monotonic clock in nanoseconds. Ends when standard input closes.
// usage: window-probe

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/X11Connection.h"

namespace {

const std::string kWindowClass = "KorvaneWindow";
const std::string kTitleMarker = " - Lumetra";
constexpr std::uint32_t kMaxPropertyBytes = 4096;

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Probe {
public:
    Probe() : display(x11::OpenDisplay()) {
        if (!display.connection) throw std::runtime_error("cannot open the X display");
        const auto atoms = x11::InternAtoms(connection(), {"_NET_WM_NAME", "UTF8_STRING"});
        netWmName = atoms[0];
        utf8String = atoms[1];
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection(), display.root, XCB_CW_EVENT_MASK, &mask);
        Sync();
    }

    int FileDescriptor() const { return xcb_get_file_descriptor(connection()); }

    void HandleEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection())) {
            Handle(*event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection())) throw std::runtime_error("the X display went away");
    }

    void Request(const std::string& line) {
        if (line == "clock") {
            std::cout << "clock " << Now() << std::endl;
        } else if (line.rfind("title ", 0) == 0) {
            const std::size_t space = line.find(' ', 6);
            if (space == std::string::npos) throw std::invalid_argument("title needs a window and a text");
            const auto window = static_cast<xcb_window_t>(std::stoul(line.substr(6, space - 6)));
            const std::string title = line.substr(space + 1);
            const long long asked = Now();
            // Both, as Lumetra's stand-in sets them: the newer first.
            x11::WriteBytesProperty(connection(), window, netWmName, utf8String, title);
            x11::WriteBytesProperty(connection(), window, XCB_ATOM_WM_NAME, utf8String, title);
            Sync();
            std::cout << "titled " << asked << std::endl;
        } else {
            throw std::invalid_argument("unknown request: " + line);
        }
    }

private:
    xcb_connection_t* connection() const { return display.connection.get(); }

    // A round trip: every request so far has been carried out.
    void Sync() { std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr)); }

    void Handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
                if (created.parent != display.root) return;
                // The window may get its class and title after it was made: follow its properties
                // before reading them, so that no change falls in between.
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection(), created.window, XCB_CW_EVENT_MASK, &mask);
                pending[created.window] = Now();
                Check(created.window);
                return;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (pending.count(changed.window) != 0) Check(changed.window);
                return;
            }
            case XCB_DESTROY_NOTIFY:
                pending.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
                return;
            default:
                return;  // errors for windows gone meanwhile, and what else the masks bring
        }
    }

    void Check(xcb_window_t window) {
        const auto classCookie = x11::RequestProperty(connection(), window, XCB_ATOM_WM_CLASS, kMaxPropertyBytes);
        const auto titleCookie = x11::RequestProperty(connection(), window, netWmName, kMaxPropertyBytes);
        const std::string wmClass = x11::TakeProperty(connection(), classCookie).bytes;
        const std::string title = x11::TakeProperty(connection(), titleCookie).bytes;
        // WM_CLASS is the instance, a zero byte, then the class.
        const std::size_t zero = wmClass.find('\0');
        const std::string className = zero == std::string::npos ? "" : wmClass.substr(zero + 1).c_str();
        if (className != kWindowClass || title.find(kTitleMarker) == std::string::npos) return;
        std::cout << "appeared " << window << ' ' << pending[window] << std::endl;
        pending.erase(window);
    }

    x11::Display display;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    // Windows made since the start that are not Lumetra's yet, and when each was heard of.
    std::map<xcb_window_t, long long> pending;
};

}  // namespace

int main() {
    try {
        Probe probe;
        std::cout << "ready" << std::endl;
        std::string input;
        for (;;) {
            probe.HandleEvents();
            pollfd sources[2] = {{STDIN_FILENO, POLLIN, 0}, {probe.FileDescriptor(), POLLIN, 0}};
            if (poll(sources, 2, -1) < 0) throw std::runtime_error("poll failed");
            if (sources[0].revents == 0) continue;
            char bytes[4096];
            const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
            if (count <= 0) return 0;
            input.append(bytes, static_cast<std::size_t>(count));
            for (std::size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
                probe.Request(input.substr(0, end));
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "window-probe: " << error.what() << std::endl;
        return 1;
    }
}
