/*
 * Implements each outbound command by passing its arguments to the matching ...Message builder and
 * appending the returned string to one list under a mutex, so a test can compare the exact
 * sequence of texts. Take hands the list over and leaves it empty, letting a test check only what
 * came after its last Take; Messages copies the list without clearing it.
 */
#pragma once
// The plugin's outbound commands, written down in order as their wire texts instead of sent:
// the plugin's tests need no socket.

#include <mutex>
#include <string>
#include <vector>

#include "streamdeck/OutboundMessages.h"
#include "streamdeck/StreamDeckOutbound.h"

class RecordingOutbound final : public StreamDeckOutbound {
public:
    void SetTitle(const std::string& title, const std::string& context) override {
        Record(SetTitleMessage(title, context));
    }
    void ShowAlert(const std::string& context) override { Record(ShowAlertMessage(context)); }
    void ShowOk(const std::string& context) override { Record(ShowOkMessage(context)); }
    void SetSettings(const nlohmann::json& settings, const std::string& context) override {
        Record(SetSettingsMessage(settings, context));
    }
    void SetState(int32_t state, const std::string& context) override { Record(SetStateMessage(state, context)); }
    void SetFeedback(const nlohmann::json& feedback, const std::string& context) override {
        Record(SetFeedbackMessage(feedback, context));
    }
    void SendToPropertyInspector(const std::string& action, const std::string& context,
                                 const nlohmann::json& payload) override {
        Record(SendToPropertyInspectorMessage(action, context, payload));
    }
    void LogMessage(const std::string& message) override { Record(LogMessageMessage(message)); }

    // Everything sent so far, and from now on nothing of it again.
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(mutex);
        // std::exchange moves the list out and leaves an empty one in a single step under the
        // lock, so a message recorded at the same time lands in this result or in the next one,
        // never in neither.
        return std::exchange(messages, {});
    }
    // A copy taken under the lock, safe to read while commands arrive from another thread.
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

private:
    // Every override funnels here, so all recordings share one lock and keep their call order.
    void Record(std::string message) {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(std::move(message));
    }

    std::mutex mutex;
    std::vector<std::string> messages;
};
