#pragma once
// The one WebSocket connection to the Stream Deck application: registration, inbound dispatch,
// and the outbound commands, which any thread may call.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_no_tls_client.hpp>

#include "streamdeck/ESDBasePlugin.h"

class ESDConnectionManager {
public:
    using WebSocketClient = websocketpp::client<websocketpp::config::asio_client>;

    ESDConnectionManager(int32_t port, const std::string& pluginUUID, const std::string& registerEvent,
                         ESDBasePlugin* plugin);

    // Connects, registers on open and runs the event loop on the calling thread until the
    // connection has failed or ended. Never reconnects.
    void Run();

    void SetTitle(const std::string& title, const std::string& context);
    void ShowAlert(const std::string& context);
    void SetSettings(const nlohmann::json& settings, const std::string& context);
    void SetState(int32_t state, const std::string& context);
    // A dial's touch strip: the layout's item values by item key.
    void SetFeedback(const nlohmann::json& feedback, const std::string& context);
    void SendToPropertyInspector(const std::string& action, const std::string& context,
                                 const nlohmann::json& payload);
    // A line for the Stream Deck application's own log.
    void LogMessage(const std::string& message);

private:
    void OnOpen(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnFail(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnClose(WebSocketClient* client, websocketpp::connection_hdl handle);
    void OnMessage(websocketpp::connection_hdl handle, WebSocketClient::message_ptr message);
    void Send(const std::string& text);

    int32_t port;
    std::string pluginUUID;
    std::string registerEvent;
    websocketpp::connection_hdl connectionHandle;
    WebSocketClient webSocketClient;
    ESDBasePlugin* plugin;
};
