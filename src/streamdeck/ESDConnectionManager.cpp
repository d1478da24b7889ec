#include "streamdeck/ESDConnectionManager.h"

#include <exception>
#include <utility>

#include "log/PluginLog.h"
#include "streamdeck/EventDispatch.h"
#include "streamdeck/EventFailure.h"
#include "streamdeck/OutboundMessages.h"

ESDConnectionManager::ESDConnectionManager(AsioEventLoop& loop, int32_t port, const std::string& pluginUUID,
                                           const std::string& registerEvent)
    : loop(loop), port(port), pluginUUID(pluginUUID), registerEvent(registerEvent) {}

void ESDConnectionManager::Run(ESDBasePlugin& eventTarget) {
    plugin = &eventTarget;
    try {
        webSocketClient.clear_access_channels(websocketpp::log::alevel::all);
        webSocketClient.clear_error_channels(websocketpp::log::elevel::all);
        webSocketClient.init_asio(&loop.Context());
        // Each command is a small frame that should leave at once, not wait for the
        // acknowledgement of the one before it: a page of titles would otherwise trickle out.
        // Set once the socket is connected: before, there is no socket to set it on.
        webSocketClient.set_tcp_post_init_handler([this](websocketpp::connection_hdl handle) {
            websocketpp::lib::error_code gone;
            const WebSocketClient::connection_ptr connection = webSocketClient.get_con_from_hdl(handle, gone);
            asio::error_code ignored;
            if (connection) connection->get_raw_socket().set_option(asio::ip::tcp::no_delay(true), ignored);
        });

        using websocketpp::lib::placeholders::_1;
        using websocketpp::lib::placeholders::_2;
        webSocketClient.set_open_handler(websocketpp::lib::bind(&ESDConnectionManager::OnOpen, this, &webSocketClient, _1));
        webSocketClient.set_fail_handler(websocketpp::lib::bind(&ESDConnectionManager::OnFail, this, &webSocketClient, _1));
        webSocketClient.set_close_handler(
            websocketpp::lib::bind(&ESDConnectionManager::OnClose, this, &webSocketClient, _1));
        webSocketClient.set_message_handler(websocketpp::lib::bind(&ESDConnectionManager::OnMessage, this, _1, _2));

        const std::string uri = "ws://127.0.0.1:" + std::to_string(port);
        websocketpp::lib::error_code error;
        WebSocketClient::connection_ptr connection = webSocketClient.get_connection(uri, error);
        if (error) {
            plugin_log::Error("cannot connect to the Stream Deck application at " + uri + ": " + error.message());
            return;
        }

        connectionHandle = connection->get_handle();
        webSocketClient.connect(connection);
        loopThread = std::this_thread::get_id();
        webSocketClient.run();
        loopThread = std::thread::id();
    } catch (const websocketpp::exception& exception) {
        // The link is over either way; the process ends when Run returns.
        plugin_log::Error(std::string("Stream Deck connection failed: ") + exception.what());
    }
}

void ESDConnectionManager::OnOpen(WebSocketClient*, websocketpp::connection_hdl) {
    plugin_log::Info("connected to the Stream Deck application on port " + std::to_string(port));
    Send(RegistrationMessage(registerEvent, pluginUUID));
}

// The plugin's timers would keep the loop running for ever: the end of the link ends it.
void ESDConnectionManager::OnFail(WebSocketClient*, websocketpp::connection_hdl) {
    plugin_log::Error("cannot connect to the Stream Deck application on port " + std::to_string(port));
    loop.Context().stop();
}

void ESDConnectionManager::OnClose(WebSocketClient*, websocketpp::connection_hdl) {
    plugin_log::Info("the Stream Deck application closed the connection");
    loop.Context().stop();
}

void ESDConnectionManager::OnMessage(websocketpp::connection_hdl, WebSocketClient::message_ptr message) {
    if (!message || message->get_opcode() != websocketpp::frame::opcode::text) return;
    // A bad message or a failing operation must never end the connection; it is only logged.
    const std::string& text = message->get_payload();
    try {
        if (plugin != nullptr) DispatchEvent(*plugin, text);
    } catch (const std::exception& exception) {
        plugin_log::Warning(DescribeFailedEvent(text, exception.what()));
    } catch (...) {
        plugin_log::Warning(DescribeFailedEvent(text, "unknown exception"));
    }
}

void ESDConnectionManager::Send(std::string text) {
    if (loopThread.load() == std::this_thread::get_id()) {
        SendNow(text);
        return;
    }
    // Before the loop runs, or after it has ended, there is no open connection to send on.
    if (loopThread.load() == std::thread::id()) return;
    loop.Post([this, text = std::move(text)] { SendNow(text); });
}

void ESDConnectionManager::SendNow(const std::string& text) {
    websocketpp::lib::error_code ignored;
    webSocketClient.send(connectionHandle, text, websocketpp::frame::opcode::text, ignored);
}

void ESDConnectionManager::SetTitle(const std::string& title, const std::string& context) {
    Send(SetTitleMessage(title, context));
}

void ESDConnectionManager::ShowAlert(const std::string& context) { Send(ShowAlertMessage(context)); }

void ESDConnectionManager::ShowOk(const std::string& context) { Send(ShowOkMessage(context)); }

void ESDConnectionManager::SetSettings(const nlohmann::json& settings, const std::string& context) {
    Send(SetSettingsMessage(settings, context));
}

void ESDConnectionManager::SetState(int32_t state, const std::string& context) {
    Send(SetStateMessage(state, context));
}

void ESDConnectionManager::SetFeedback(const nlohmann::json& feedback, const std::string& context) {
    Send(SetFeedbackMessage(feedback, context));
}

void ESDConnectionManager::SendToPropertyInspector(const std::string& action, const std::string& context,
                                                   const nlohmann::json& payload) {
    Send(SendToPropertyInspectorMessage(action, context, payload));
}

void ESDConnectionManager::LogMessage(const std::string& message) { Send(LogMessageMessage(message)); }
