// Copy-data hand-over to another X client: the sending side of the protocol in
// X11CopyDataProtocol.h. Each call has a connection and a window of its own, so calls from many
// threads never share anything.

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <random>

#include "platform/X11Backend.h"
#include "platform/X11Connection.h"
#include "platform/X11CopyDataProtocol.h"

namespace x11 {

namespace {

using platform::CopyDataResult;
namespace protocol = copydata;
using Clock = std::chrono::steady_clock;

// Tells this record apart from an older one whose sender window had the same id: window ids
// come back once their connection has closed, and the receiver may still hold a stale
// announcement from a sender that gave up.
std::uint32_t NextToken() {
    // An odd step visits every 32-bit value once; the random start keeps processes apart.
    static std::atomic<std::uint32_t> next{std::random_device{}()};
    return next.fetch_add(0x9E3779B9u);
}

struct Atoms {
    xcb_atom_t record, done, bytes, token;
};

// Nothing yet while the event says nothing about our record.
std::optional<CopyDataResult> Examine(const xcb_generic_event_t& event, const Atoms& atoms, xcb_window_t own,
                                      xcb_window_t target, std::uint32_t token) {
    switch (event.response_type & 0x7F) {
        case 0:  // an error: the target is gone, or a property could not be stored
            return CopyDataResult::WindowGone;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == target) {
                return CopyDataResult::WindowGone;
            }
            return std::nullopt;
        case XCB_CLIENT_MESSAGE: {
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            const bool answer = message.type == atoms.done && message.window == own && message.format == 32 &&
                                message.data.data32[protocol::kDoneToken] == token;
            if (!answer) return std::nullopt;
            return message.data.data32[protocol::kDoneAnswer] != 0 ? CopyDataResult::Taken : CopyDataResult::Declined;
        }
        default:
            return std::nullopt;
    }
}

CopyDataResult AwaitAnswer(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t own,
                           xcb_window_t target, std::uint32_t token, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            if (const std::optional<CopyDataResult> result = Examine(*event, atoms, own, target, token)) {
                return *result;
            }
        }
        if (xcb_connection_has_error(connection)) return CopyDataResult::WindowGone;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return CopyDataResult::TimedOut;
        if (poll(&readable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            return CopyDataResult::WindowGone;
        }
    }
}

}  // namespace

CopyDataResult SendCopyData(platform::WindowHandle window, std::uintptr_t dwData, const std::string& bytes,
                            std::chrono::milliseconds bound) {
    const SigpipeGuard sigpipeGuard;
    const Display display = OpenDisplay();
    xcb_connection_t* connection = display.connection.get();
    if (!connection) return CopyDataResult::WindowGone;
    const std::vector<xcb_atom_t> names = InternAtoms(
        connection, {protocol::kRecordAtom, protocol::kDoneAtom, protocol::kBytesAtom, protocol::kTokenAtom});
    const Atoms atoms{names[0], names[1], names[2], names[3]};
    if (atoms.record == XCB_ATOM_NONE || atoms.done == XCB_ATOM_NONE || atoms.bytes == XCB_ATOM_NONE ||
        atoms.token == XCB_ATOM_NONE) {
        return CopyDataResult::WindowGone;
    }
    const auto target = static_cast<xcb_window_t>(window);
    const std::uint32_t token = NextToken();

    // Our window only carries the record; unmapped and left alone by any window manager.
    const xcb_window_t own = xcb_generate_id(connection);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, own, display.root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    WriteBytesProperty(connection, own, atoms.bytes, XCB_ATOM_CARDINAL, bytes);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own, atoms.token, XCB_ATOM_CARDINAL, 32, 1,
                        &token);

    // A receiver that closes while we wait ends the wait at once.
    const std::uint32_t structureNotify = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, target, XCB_CW_EVENT_MASK, &structureNotify);

    const auto data = static_cast<std::uint64_t>(dwData);
    xcb_client_message_event_t announcement{};
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = target;
    announcement.type = atoms.record;
    announcement.data.data32[protocol::kRecordSenderWindow] = own;
    announcement.data.data32[protocol::kRecordBytesProperty] = atoms.bytes;
    announcement.data.data32[protocol::kRecordDataLow] = static_cast<std::uint32_t>(data);
    announcement.data.data32[protocol::kRecordDataHigh] = static_cast<std::uint32_t>(data >> 32);
    announcement.data.data32[protocol::kRecordToken] = token;
    SendToOwner(connection, target, announcement);
    xcb_flush(connection);

    return AwaitAnswer(connection, atoms, own, target, token, bound);
    // Closing the connection destroys our window and its properties: a late reader finds nothing.
}

}  // namespace x11
