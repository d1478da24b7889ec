#pragma once
// The one WebSocket connection to the Stream Deck application: registration, inbound dispatch,
// and the outbound commands. It runs on the event loop it is given, whose thread hands every
// inbound event to the plugin and makes every write to the socket.

#include <atomic>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include "streamdeck/AsioEventLoop.h"
#include "streamdeck/ESDBasePlugin.h"
#include "streamdeck/StreamDeckOutbound.h"

class ESDConnectionManager final : public StreamDeckOutbound {
public:
    using WebSocketClient = websocketpp::client<websocketpp::config::asio_client>;

    ESDConnectionManager(AsioEventLoop& loop, int32_t port, const std::string& pluginUUID,
                         const std::string& registerEvent);

    // Connects, registers on open and runs the event loop on the calling thread until the
    // connection has failed or ended, handing every inbound event to `plugin` on this thread; the
    // loop then stops, whatever tasks and timers it still holds. Never reconnects.
    void Run(ESDBasePlugin& plugin);

    // The outbound commands may be called from any thread; a text from another thread than the
    // loop's is handed to the loop, and texts from one thread keep their order.
    void SetTitle(const std::string& title, const std::string& context) override;
    void ShowAlert(const std::string& context) override;
    void ShowOk(const std::string& context) override;
    void SetSettings(const nlohmann::json& settings, const std::string& context) override;
    void SetState(int32_t state, const std::string& context) override;
    void SetFeedback(const nlohmann::json& feedback, const std::string& context) override;
    void SendToPropertyInspector(const std::string& action, const std::string& context,
                                 const nlohmann::json& payload) override;
    void LogMessage(const std::string& message) override;

private:
    void OnOpen(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnFail(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnClose(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnMessage(websocketpp::connection_hdl handle, WebSocketClient::message_ptr message);
    // Every write to the connection happens on the event loop's thread: websocketpp's connection
    // changes its state there without the lock its send reads it under.
    void Send(std::string text);
    void SendNow(const std::string& text);

    AsioEventLoop& loop;
    int32_t port;
    std::string pluginUUID;
    std::string registerEvent;
    websocketpp::connection_hdl connectionHandle;
    WebSocketClient webSocketClient;
    ESDBasePlugin* plugin = nullptr;  // set by Run, before the event loop starts
    std::atomic<std::thread::id> loopThread{};  // while the event loop runs
};
