#pragma once
// The commands the plugin sends to the Stream Deck application. Every one may be called from any
// thread, in any state of the link: one that cannot be sent now is dropped without a word.
// A string that is not valid UTF-8 throws nlohmann::json::type_error, and nothing is sent.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class StreamDeckOutbound {
public:
    virtual ~StreamDeckOutbound() = default;

    virtual void SetTitle(const std::string& title, const std::string& context) = 0;
    virtual void ShowAlert(const std::string& context) = 0;
    // A check mark on a key for a moment.
    virtual void ShowOk(const std::string& context) = 0;
    virtual void SetSettings(const nlohmann::json& settings, const std::string& context) = 0;
    virtual void SetState(int32_t state, const std::string& context) = 0;
    // A dial's touch strip: the layout's item values by item key.
    virtual void SetFeedback(const nlohmann::json& feedback, const std::string& context) = 0;
    virtual void SendToPropertyInspector(const std::string& action, const std::string& context,
                                         const nlohmann::json& payload) = 0;
    // A line for the Stream Deck application's own log.
    virtual void LogMessage(const std::string& message) = 0;
};
