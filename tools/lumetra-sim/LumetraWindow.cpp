// The receiving side of the copy-data protocol in platform/X11CopyDataProtocol.h.

#include "LumetraWindow.h"

#include <stdexcept>

#include "platform/X11Connection.h"
#include "platform/X11CopyDataProtocol.h"

namespace protocol = x11::copydata;

namespace {

// Initial window size in pixels.
constexpr std::uint16_t kWidth = 480;
constexpr std::uint16_t kHeight = 120;
// A record may be as long as the sender likes; reading stops short of the server's size arithmetic.
constexpr std::uint32_t kMaxRecordBytes = 0x7FFFFFF0;
constexpr char kWmClass[] = "lumetra-sim\0KorvaneWindow";  // instance, then class, each ended by a zero byte

}  // namespace

// Holds the connection and the atoms interned once in the constructor; the window lives as long as
// the connection.
struct LumetraWindow::Impl {
    x11::Display display;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t record = XCB_ATOM_NONE;
    xcb_atom_t done = XCB_ATOM_NONE;
    xcb_atom_t token = XCB_ATOM_NONE;

    xcb_connection_t* connection() const { return display.connection.get(); }

    void TakeRecord(const xcb_client_message_event_t& message, const CopyDataHandler& onCopyData);
};

LumetraWindow::LumetraWindow(const std::string& utf8Title) : impl(std::make_unique<Impl>()) {
    const x11::SigpipeGuard sigpipeGuard;
    impl->display = x11::OpenDisplay();
    xcb_connection_t* connection = impl->connection();
    if (!connection) throw std::runtime_error("cannot open the X display");

    // The atoms come back in the order of the names, which the indices 0 to 4 below rely on.
    const std::vector<xcb_atom_t> atoms = x11::InternAtoms(
        connection,
        {"_NET_WM_NAME", "UTF8_STRING", protocol::kRecordAtom, protocol::kDoneAtom, protocol::kTokenAtom});
    for (xcb_atom_t atom : atoms) {
        if (atom == XCB_ATOM_NONE) throw std::runtime_error("cannot intern the window's X atoms");
    }
    impl->netWmName = atoms[0];
    impl->utf8String = atoms[1];
    impl->record = atoms[2];
    impl->done = atoms[3];
    impl->token = atoms[4];

    // The background colour comes from the first screen listed in the connection setup.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    impl->window = xcb_generate_id(connection);
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, impl->window, impl->display.root, 0, 0, kWidth,
                      kHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                      &background);
    // sizeof counts the literal's closing zero byte, so 26 bytes are written and both the instance
    // and the class end in a zero byte.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, impl->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof kWmClass, kWmClass);
    // The title is set before mapping, so the window is never shown without it.
    SetTitle(utf8Title);
    xcb_map_window(connection, impl->window);
    // xcb only buffers requests; without the flush the window would not appear until a later
    // request is sent.
    xcb_flush(connection);
}

LumetraWindow::~LumetraWindow() = default;  // closing the connection destroys the window

void LumetraWindow::SetTitle(const std::string& utf8Title) {
    const x11::SigpipeGuard sigpipeGuard;
    xcb_connection_t* connection = impl->connection();
    x11::WriteBytesProperty(connection, impl->window, impl->netWmName, impl->utf8String, utf8Title);
    x11::WriteBytesProperty(connection, impl->window, XCB_ATOM_WM_NAME, impl->utf8String, utf8Title);
    xcb_flush(connection);
}

int LumetraWindow::FileDescriptor() const { return xcb_get_file_descriptor(impl->connection()); }

std::uintptr_t LumetraWindow::Handle() const { return impl->window; }

void LumetraWindow::ProcessEvents(const CopyDataHandler& onCopyData) {
    xcb_connection_t* connection = impl->connection();
    // Drains every event already queued; xcb_poll_for_event returns null when none is left and
    // also when the connection has failed.
    while (x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
        // Masking 0x7F clears the bit that marks an event delivered through SendEvent, which is
        // how a sender's client message arrives.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) continue;
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
        // Only format 32 makes the data32 fields below meaningful; any other message is skipped.
        if (message.type == impl->record && message.format == 32) impl->TakeRecord(message, onCopyData);
    }
    if (xcb_connection_has_error(connection))
        throw std::runtime_error("lost the connection to the X display");
}

void LumetraWindow::Impl::TakeRecord(const xcb_client_message_event_t& message, const CopyDataHandler& onCopyData) {
    const xcb_window_t sender = message.data.data32[protocol::kRecordSenderWindow];
    const std::uint32_t expectedToken = message.data.data32[protocol::kRecordToken];
    x11::Property bytes, storedToken;
    {
        const x11::SigpipeGuard sigpipeGuard;
        // Both property requests go out before either reply is awaited, so the two cost one round
        // trip.
        const xcb_get_property_cookie_t bytesCookie = x11::RequestProperty(
            connection(), sender, message.data.data32[protocol::kRecordBytesProperty], kMaxRecordBytes);
        const xcb_get_property_cookie_t tokenCookie = x11::RequestProperty(connection(), sender, token, 4);
        bytes = x11::TakeProperty(connection(), bytesCookie);
        storedToken = x11::TakeProperty(connection(), tokenCookie);
    }

    // A sender that gave up has closed its window: its record is lost, and a newer sender that
    // got the same window id carries another token.
    if (bytes.type == XCB_ATOM_NONE || bytes.format != 8) return;
    // The token must be exactly one 32-bit item; anything else is treated like a sender that gave
    // up.
    if (storedToken.format != 32 || storedToken.bytes.size() != sizeof expectedToken) return;
    std::uint32_t actualToken = 0;
    storedToken.bytes.copy(reinterpret_cast<char*>(&actualToken), sizeof actualToken);
    if (actualToken != expectedToken) return;

    // The 64-bit value is split over two fields: low 5 and high 1 give 0x100000005.
    const std::uint64_t dwData = message.data.data32[protocol::kRecordDataLow] |
                                 static_cast<std::uint64_t>(message.data.data32[protocol::kRecordDataHigh])
                                     << 32;
    // The handler runs before the answer is built, so the sender learns its actual result.
    const bool yes = onCopyData(static_cast<std::uintptr_t>(dwData), bytes.bytes);

    const x11::SigpipeGuard sigpipeGuard;
    // Value-initialised so every data field not set below is zero.
    xcb_client_message_event_t answer{};
    answer.response_type = XCB_CLIENT_MESSAGE;
    answer.format = 32;
    answer.window = sender;
    answer.type = done;
    answer.data.data32[protocol::kDoneReceiverWindow] = window;
    answer.data.data32[protocol::kDoneToken] = expectedToken;
    answer.data.data32[protocol::kDoneAnswer] = yes ? 1 : 0;
    x11::SendToOwner(connection(), sender, answer);
    // Flushes so the answer leaves now instead of waiting for the next request.
    xcb_flush(connection());
}
