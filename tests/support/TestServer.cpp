/*
 * Runs a websocketpp server on the loopback address, asking for port 0 so the system picks a free
 * port, which is read back after listen. One background thread runs the asio loop. The open and
 * message handlers run on that thread and update Impl's client handle, connected flag and message
 * list under the mutex, notifying the condition variable the Wait methods block on. Sending and
 * Close act on the most recent client handle, and Close does its work on the loop thread and waits
 * for it.
 */
#include "support/TestServer.h"

#include <websocketpp/config/asio_no_tls.hpp>
#include <websocketpp/server.hpp>

#include <atomic>
#include <future>

using Server = websocketpp::server<websocketpp::config::asio>;

struct TestServer::Impl {
    Server server;
    std::thread loop;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
    websocketpp::connection_hdl client;
    bool connected = false;
    std::atomic<bool> closed{false};
};

TestServer::TestServer() : impl(std::make_unique<Impl>()) {
    Server& server = impl->server;
    server.clear_access_channels(websocketpp::log::alevel::all);
    server.clear_error_channels(websocketpp::log::elevel::all);
    server.init_asio();
    server.set_reuse_addr(true);
    // Only the latest connection is kept: a second client replaces the handle that sends and Close
    // use.
    server.set_open_handler([this](websocketpp::connection_hdl handle) {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->client = handle;
        impl->connected = true;
        impl->changed.notify_all();
    });
    server.set_message_handler([this](websocketpp::connection_hdl, Server::message_ptr message) {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->messages.push_back(message->get_payload());
        impl->changed.notify_all();
    });
    server.listen(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    asio::error_code error;
    port = server.get_local_endpoint(error).port();
    server.start_accept();
    // Started last, once every handler is set and the port is known.
    impl->loop = std::thread([this] { impl->server.run(); });
}

TestServer::~TestServer() {
    // stop makes run() return so join completes; impl is freed only after this body, when no
    // handler that uses it can still run.
    impl->server.stop();
    impl->loop.join();
}

bool TestServer::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& predicate,
                           std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(impl->mutex);
    // wait_for with a predicate tests it before waiting, so messages already received count, and
    // again after each notify; false means the timeout passed with it still false.
    return impl->changed.wait_for(lock, timeout, [&] { return predicate(impl->messages); });
}

bool TestServer::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) {
    return WaitUntil([count](const std::vector<std::string>& messages) { return messages.size() >= count; },
                     timeout);
}

bool TestServer::WaitForConnection(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(impl->mutex);
    return impl->changed.wait_for(lock, timeout, [&] { return impl->connected; });
}

std::vector<std::string> TestServer::Messages() {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->messages;
}

std::vector<std::string> TestServer::TakeMessages() {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return std::exchange(impl->messages, {});
}

namespace {

void SendOn(Server& server, websocketpp::connection_hdl client, const std::string& bytes,
            websocketpp::frame::opcode::value opcode) {
    websocketpp::lib::error_code ignored;
    // Any send error is dropped; a test sees the outcome through what arrives on the client side.
    server.send(client, bytes, opcode, ignored);
}

}  // namespace

websocketpp::connection_hdl TestServer::Client() {
    std::lock_guard<std::mutex> lock(impl->mutex);
    return impl->client;
}

void TestServer::SendText(const std::string& text) {
    SendOn(impl->server, Client(), text, websocketpp::frame::opcode::text);
}

void TestServer::SendBinary(const std::string& bytes) {
    SendOn(impl->server, Client(), bytes, websocketpp::frame::opcode::binary);
}

void TestServer::Close() {
    // exchange lets only the first Close do the closing; later calls return at once.
    if (impl->closed.exchange(true)) return;
    // The acceptor and the connection belong to the server's loop: close them there.
    std::promise<void> done;
    // done lives on this stack frame; waiting on its future below keeps it alive until the posted
    // task has set it.
    asio::post(impl->server.get_io_service(), [this, &done] {
        websocketpp::lib::error_code ignored;
        impl->server.stop_listening(ignored);
        const websocketpp::connection_hdl client = Client();
        // expired() is true both when no client ever connected (an empty handle) and when the
        // connection is already gone.
        if (!client.expired()) impl->server.close(client, websocketpp::close::status::going_away, "", ignored);
        done.set_value();
    });
    done.get_future().wait();
}
