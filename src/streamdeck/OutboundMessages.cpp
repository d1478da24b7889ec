#include "streamdeck/OutboundMessages.h"

std::string RegistrationMessage(const std::string& registerEvent, const std::string& pluginUUID) {
    return nlohmann::json{{"event", registerEvent}, {"uuid", pluginUUID}}.dump();
}

std::string SetTitleMessage(const std::string& title, const std::string& context) {
    return nlohmann::json{{"context", context}, {"event", "setTitle"}, {"payload", {{"target", 0}, {"title", title}}}}
        .dump();
}

std::string ShowAlertMessage(const std::string& context) {
    return nlohmann::json{{"context", context}, {"event", "showAlert"}}.dump();
}

std::string ShowOkMessage(const std::string& context) {
    return nlohmann::json{{"context", context}, {"event", "showOk"}}.dump();
}

std::string SetSettingsMessage(const nlohmann::json& settings, const std::string& context) {
    nlohmann::json message = {{"context", context}, {"event", "setSettings"}};
    message["payload"] = settings;
    return message.dump();
}

// Sent for every visible scene and output key in bursts (a page appearing, the periodic resend,
// a change seen by many keys at once), so the text is put together
// around the library's serialisation of the context (which also checks its UTF-8) instead of
// building and walking a JSON object each time: the same bytes in about a quarter of the time.
std::string SetStateMessage(int state, const std::string& context) {
    std::string text = "{\"context\":";
    text += nlohmann::json(context).dump();
    text += ",\"event\":\"setState\",\"payload\":{\"state\":";
    text += std::to_string(state);
    text += "}}";
    return text;
}

std::string SetFeedbackMessage(const nlohmann::json& feedback, const std::string& context) {
    nlohmann::json message = {{"context", context}, {"event", "setFeedback"}};
    message["payload"] = feedback;
    return message.dump();
}

std::string SendToPropertyInspectorMessage(const std::string& action, const std::string& context,
                                           const nlohmann::json& payload) {
    nlohmann::json message = {{"action", action}, {"context", context}, {"event", "sendToPropertyInspector"}};
    message["payload"] = payload;
    return message.dump();
}

std::string LogMessageMessage(const std::string& message) {
    return nlohmann::json{{"event", "logMessage"}, {"payload", {{"message", message}}}}.dump();
}
